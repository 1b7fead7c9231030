/*
 * Turns an exception into display text, preferring the database error's own message over what().
 */
#include "db/BackgroundRead.h"

#include "db/FbError.h"

namespace qv::db {

QString BackgroundRead::errorText(const std::exception &e)
{
    if (const auto *fb = dynamic_cast<const FbError *>(&e))
        return fb->message();
    return QString::fromUtf8(e.what());
}

} // namespace qv::db
