#pragma once
// Working with the subject tree: node clicks, phrase lists, random draws, the pop-up menu, the
// double click and the Open Subjects Folder button.

#include <QPoint>
#include <QString>
#include <functional>
#include <random>

namespace lrv {

class FrmMain;

class SubjectBrowser {
public:
    explicit SubjectBrowser(FrmMain& window);

    // Handlers of the tree's events and of btnOpenSubjectsFolder.
    void nodeClick(int node);
    void nodeExpand(int node);
    void nodeCollapse(int node);
    void mouseDown(Qt::MouseButton button, QPoint position);
    void dblClick();
    void openSubjectsFolder();

    // Lists the phrases of installed subject `fileName` under the selected node, once.
    void List_Subject_Phrases(const QString& fileName);
    // Lists the phrases of virtual subject `id` of file `fileName` under node `nodeIndex`, once.
    void List_Virtual_Phrases(const QString& fileName, long long id, int nodeIndex);
    // Fills the selected node (the random phrases set) with ten phrases of random subjects that
    // pass the check.
    void Get_Random_Phrases();

    // Plays the selected node when it is a phrase (phrases/phrase_commands.h).
    void hearSelectedPhrase();

    // Uniform numbers in [0, 1). By default a generator re-seeded from the time of day at every
    // node click; a source set here is used as it is (tests seed their own).
    void setRandomSource(std::function<double()> random);

    // Shows mnuOption at a point of the tree; tests replace it to see that it was offered.
    std::function<void(QPoint)> onPopupMenu;
    int popupsOffered() const { return m_popupsOffered; }

private:
    void reseed();
    double rnd();
    int drawIndex(int count);
    void endRandomPhrases();
    void clickNode(int node);

    FrmMain& m_window;
    std::function<double()> m_random;
    std::mt19937 m_generator;
    int m_popupsOffered = 0;
};

}  // namespace lrv
