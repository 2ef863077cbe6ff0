#pragma once

#include <QStringList>

// One function per velomar-bench sub-command; args are the arguments after the sub-command's
// name. Each returns the process exit code.
int runStoreBench(const QStringList &args);
int runDecodeBench(const QStringList &args);
int runSyncBench(const QStringList &args);
int runBrowseBench(const QStringList &args);
int runZapBench(const QStringList &args);
int runGridBench(const QStringList &args);
int runStartupBench(const QStringList &args);
int runMemoryBench(const QStringList &args);
int runReplyBench(const QStringList &args);
int runGuideBench(const QStringList &args);
