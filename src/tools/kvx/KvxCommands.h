#pragma once

#include <QString>

// The three commands of korvalen-kvx. Each returns the process exit code:
// 0 done, 1 the file has problems or could not be read or written.
namespace kvx {

int decode(const QString& kvxPath);
int encode(const QString& plainPath, const QString& kvxPath);
int check(const QString& kvxPath);

} // namespace kvx
