#include "platform/toolkit/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <memory>
#include <numeric>
#include <string_view>
#include <vector>

namespace lrv {
namespace {

// The name as text, or a null text when it is not valid UTF-8.
QString decoded(std::string_view raw) {
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return (c & 0x80) == 0; })) {
        return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(raw.data(), static_cast<qsizetype>(raw.size())));
    return utf8.hasError() ? QString() : text;
}

// A name that is not valid UTF-8: each longest valid UTF-8 sequence as it is, else one byte as
// Latin-1.
QString readableForm(std::string_view raw) {
    QString readable;
    for (std::size_t i = 0; i < raw.size();) {
        const auto lead = static_cast<unsigned char>(raw[i]);
        const std::size_t want = lead < 0x80    ? 1
                                 : lead >= 0xf0 ? 4
                                 : lead >= 0xe0 ? 3
                                 : lead >= 0xc2 ? 2
                                                : 0;
        if (want > 1 && i + want <= raw.size()) {
            QStringDecoder piece(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text =
                piece(QByteArrayView(raw.data() + i, static_cast<qsizetype>(want)));
            if (!piece.hasError()) {
                readable += text;
                i += want;
                continue;
            }
        }
        readable += QChar(lead);
        ++i;
    }
    return readable;
}

// The wildcards of a pattern, letter case ignored. The common "*.ger" is an ending compared
// directly: a regular expression for each of thousands of names costs more than the listing.
class Wildcards {
public:
    explicit Wildcards(const QString& pattern) {
        for (const QString& one : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringView rest = QStringView(one).mid(1);
            if (one.startsWith(QLatin1Char('*')) && !rest.isEmpty() &&
                std::none_of(rest.begin(), rest.end(), [](QChar c) {
                    return c == QLatin1Char('*') || c == QLatin1Char('?') ||
                           c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('\\');
                })) {
                m_endings.push_back(rest.toString());
            } else {
                m_patterns.emplace_back(QRegularExpression::wildcardToRegularExpression(one),
                                        QRegularExpression::CaseInsensitiveOption);
            }
        }
    }

    bool match(const QString& name) const {
        for (const QString& ending : m_endings) {
            if (name.endsWith(ending, Qt::CaseInsensitive)) {
                return true;
            }
        }
        return std::any_of(m_patterns.begin(), m_patterns.end(),
                           [&](const QRegularExpression& p) { return p.match(name).hasMatch(); });
    }

private:
    std::vector<QString> m_endings;
    std::vector<QRegularExpression> m_patterns;
};

// The name in lower case, as the toolkit's listing compares names when letter case is ignored.
// Most names are ASCII, which needs no table.
QString lowered(const QString& name) {
    const QChar* text = name.constData();
    if (std::any_of(text, text + name.size(), [](QChar c) { return c.unicode() >= 0x80; })) {
        return name.toLower();
    }
    QString lower(name.size(), Qt::Uninitialized);
    QChar* out = lower.data();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = text[i].unicode();
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
    return lower;
}

// A regular file, or a link to one. The entry's type is trusted where the file system gives it.
bool isRegularFile(int folder, const dirent& entry) {
    if (entry.d_type == DT_REG) {
        return true;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat info {};
    return ::fstatat(folder, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

FolderListing listFolder(const QString& folder, const QString& pattern) {
    FolderListing listing;
    const std::unique_ptr<DIR, int (*)(DIR*)> folderStream(
        ::opendir(QFile::encodeName(folder).constData()), ::closedir);
    DIR* dir = folderStream.get();
    if (dir == nullptr) {
        return listing;
    }
    const Wildcards wildcards(pattern);
    // The names in the order the folder gives them, with their lower-case forms: sorted as below,
    // names that differ in letter case only come where the toolkit's listing puts them.
    QStringList names;
    std::vector<QString> lower;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view raw(entry->d_name);
        if (raw.empty() || raw.front() == '.') {
            continue;
        }
        const QString name = decoded(raw);
        const QString text = name.isNull() ? readableForm(raw) : name;
        if (!wildcards.match(text) || !isRegularFile(::dirfd(dir), *entry)) {
            continue;
        }
        if (name.isNull()) {
            listing.unreadable.push_back(text);
        } else {
            names.push_back(name);
            lower.push_back(lowered(name));
        }
    }
    std::vector<std::size_t> order(lower.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return lower[a] < lower[b]; });
    listing.names.reserve(names.size());
    for (const std::size_t i : order) {
        listing.names.push_back(names[static_cast<qsizetype>(i)]);
    }
    listing.unreadable.sort(Qt::CaseInsensitive);
    return listing;
}

}  // namespace lrv
