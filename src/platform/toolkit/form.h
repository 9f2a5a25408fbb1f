#pragma once
// A window of the program. Each window class is a single instance that exists while loaded:
// `T::get()` loads it (building its controls from the design values and running its load handler)
// when it is not loaded; `Unload()` runs its unload handler and destroys it, so that the next
// `get()` starts again from the design. Windows own their controls and nothing else.

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace lrv {

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Shows the window; modal windows return when the window has been unloaded or hidden.
    void Show(bool modal = false);
    void Hide();
    // Paints the window once into an image that nobody sees, so that the fonts, text shapes and
    // pictures of its first real paint are loaded by then.
    void paintUnseen();
    // Runs the unload handler; unless it cancels, hides the window and destroys it.
    void Unload();
    bool isUnloading() const { return m_unloading; }
    bool isShownModally() const { return m_modal; }

    QString Caption() const { return m_caption; }
    // An empty title would show the program's name in the title bar; a blank keeps it empty.
    void setCaption(const QString& text) {
        m_caption = text;
        setWindowTitle(text.isEmpty() ? QStringLiteral(" ") : text);
    }
    QString Tag;

    // Size in twips.
    int heightTwips() const;
    void setHeightTwips(int height);
    void setSizeTwips(int width, int height);

    // The background tile of every window; drawn by TileBackground. A window given a null
    // picture reports it through the tile error handler (once per load).
    void setBackgroundTile(const QPixmap& tile) {
        m_tile = tile;
        m_tiled = true;
    }
    const QPixmap& backgroundTile() const { return m_tile; }
    // What a window does when its tile cannot be drawn; none: nothing.
    void setTileErrorHandler(std::function<void(Form&, const QString& description)> handler) {
        m_tileError = std::move(handler);
    }

signals:
    void unloaded();

protected:
    // Called once, right after construction by get(): the window's load handler.
    virtual void Form_Load() {}
    // The unload handler; set cancel to keep the window.
    virtual void Form_Unload(bool& cancel) { (void)cancel; }
    // Tiles the background picture over the window; the default tiles m_tile.
    virtual void TileBackground(QPainter& painter);
    virtual void detachInstance() = 0;

    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    template <class T>
    friend class SingleForm;
    void loadForm() { Form_Load(); }

private:
    void reportTileError(const QString& description);

    QString m_caption;
    QPixmap m_tile;
    int m_heightTwips = 0;  // as set, since pixels lose part of a twip height
    bool m_tiled = false;
    bool m_tileErrorReported = false;
    std::function<void(Form&, const QString&)> m_tileError;
    bool m_unloading = false;
    bool m_modal = false;
    bool m_destroying = false;
};

// Top-left corners, in pixels, of the copies of a tile of `tile` pixels that cover `area`. Steps
// are half the picture's size in hundredths of a millimetre, taken as twips: about 88 % of the
// drawn size, so neighbouring copies overlap a little and never leave a gap.
std::vector<QPoint> tileOrigins(QSize tile, QSize area);

// The single instance of a window class T (T derives from SingleForm<T>).
template <class T>
class SingleForm : public Form {
public:
    static T& get() {
        if (s_instance != nullptr) {
            return *s_instance;
        }
        // A load handler may unload its own window; the object lives on until events run.
        T* loaded = new T();
        s_instance = loaded;
        loaded->loadForm();
        return *loaded;
    }
    static bool isLoaded() { return s_instance != nullptr; }
    // The loaded instance, or nullptr; never loads.
    static T* peek() { return s_instance; }

protected:
    using Form::Form;
    ~SingleForm() override {
        if (s_instance == this) {
            s_instance = nullptr;
        }
    }
    void detachInstance() override {
        if (s_instance == this) {
            s_instance = nullptr;
        }
    }

private:
    static inline T* s_instance = nullptr;
};

}  // namespace lrv
