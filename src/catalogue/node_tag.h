#pragma once
// Node tags: elements joined by "*". A "*" (and the "%" that escapes it) inside an element is
// written as "%2A" ("%25"), so that names and phrase texts holding a "*" cannot shift the
// elements; tagElement() undoes it. Tags without "*" or "%" in their elements read as they are.

#include <QString>
#include <QStringList>

namespace lrv {

QString encodeTagElement(const QString& element);
QString decodeTagElement(const QString& element);

// Encodes every element and joins them with "*".
QString makeTag(const QStringList& elements);

// Element n (from 0) of a tag, decoded; empty with `ok` false when the tag has no element n.
QString tagElement(const QString& tag, int n, bool* ok = nullptr);

// The tags of the fixed nodes.
inline const QString kTagIgnore = QStringLiteral("IGNORE");
inline const QString kKindFolder = QStringLiteral("FOLDER");
inline const QString kKindSubject = QStringLiteral("SUBJECT");
inline const QString kVirtualSubjectMarker = QStringLiteral("VIRTUALSUBJECT");

}  // namespace lrv
