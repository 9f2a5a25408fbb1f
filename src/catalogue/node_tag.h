#pragma once
// Node tags: elements joined by "*". A "*" (and the "%" that escapes it) inside an element is
// written as "%2A" ("%25"), so that names and phrase texts holding a "*" cannot shift the
// elements; tagElement() undoes it. Tags without "*" or "%" in their elements read as they are.

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace lrv {

QString encodeTagElement(const QString& element);
QString decodeTagElement(const QString& element);

// Encodes every element and joins them with "*".
QString makeTag(const QStringList& elements);

// The same tags built from UTF-8 elements in one reused buffer: a long listing then pays one
// conversion per tag instead of one per element and the joins.
class TagWriter {
public:
    void add(std::string_view element);
    // The tag of the elements added since the last take().
    QString take();

private:
    std::string m_bytes;
    bool m_first = true;
};

// Element n (from 0) of a tag, decoded; empty with `ok` false when the tag has no element n.
QString tagElement(const QString& tag, int n, bool* ok = nullptr);

// The tags of the fixed nodes.
inline const QString kTagIgnore = QStringLiteral("IGNORE");
inline const QString kKindFolder = QStringLiteral("FOLDER");
inline const QString kKindSubject = QStringLiteral("SUBJECT");
inline const QString kVirtualSubjectMarker = QStringLiteral("VIRTUALSUBJECT");
// The review set: a set of phrases like the random phrases, named by its own third element.
inline const QString kReviewTag = QStringLiteral("SUBJECT*VIRTUALSUBJECT*REVIEW");

}  // namespace lrv
