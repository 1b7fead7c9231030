#pragma once

// The rules of a fuzz target: a broken rule stops the run like a crash, so
// the fuzzer keeps the input that broke it.

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace qv::fuzz {

[[noreturn]] inline void fault(const char *target, const char *rule, const QString &detail)
{
    std::fprintf(stderr, "%s: %s: %s\n", target, rule, detail.toUtf8().constData());
    std::abort();
}

inline void require(const char *target, bool ok, const char *rule, const QString &detail = QString())
{
    if (!ok)
        fault(target, rule, detail);
}

} // namespace qv::fuzz
