#pragma once

#include <QString>

namespace lrv {

// Downloads url to path with bounded time-outs; false on any failure, and then no file is left
// at path (a partial download is removed).
bool downloadToFile(const QString& url, const QString& path);

}  // namespace lrv
