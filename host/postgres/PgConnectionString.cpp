#include "zel/host/postgres/PgConnectionString.h"

#include "zel/host/core/CaseFold.h"
#include "zel/host/core/Errors.h"

#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zel::host {

namespace {
constexpr const char* kMask = "********";

using Options = std::vector<std::pair<std::string, std::string>>;

// The keys the string sets, in libpq's order; nullopt when libpq cannot read it.
std::optional<Options> Parse(const std::string& conninfo, std::string* error = nullptr) {
    char* message = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(conninfo.c_str(), &message);
    if (parsed == nullptr) {
        if (error != nullptr) {
            *error = message != nullptr ? message : "out of memory";
        }
        PQfreemem(message);
        return std::nullopt;
    }
    Options options;
    for (const PQconninfoOption* o = parsed; o->keyword != nullptr; ++o) {
        if (o->val != nullptr) {
            options.emplace_back(o->keyword, o->val);
        }
    }
    PQconninfoFree(parsed);
    return options;
}

std::string Quoted(const std::string& value) {
    std::string text = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') {
            text += '\\';
        }
        text += c;
    }
    return text + "'";
}

// Masks what follows `marker` up to the next space, quote or '@'.
void MaskAfter(std::string& text, const std::string& marker, const std::string& stops) {
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + 1)) {
        const std::size_t start = at + marker.size();
        const std::size_t end = text.find_first_of(stops, start);
        const std::size_t length = (end == std::string::npos ? text.size() : end) - start;
        if (length > 0) {
            text.replace(start, length, kMask);
        }
    }
}
} // namespace

bool ConnectionStringHasPassword(const std::string& conninfo) {
    const auto options = Parse(conninfo);
    if (!options) {
        return true;
    }
    for (const auto& [key, value] : *options) {
        if (key == "password" && !value.empty()) {
            return true;
        }
    }
    return false;
}

std::string ConnectionStringWithoutPassword(const std::string& conninfo) {
    std::string error;
    const auto options = Parse(conninfo, &error);
    if (!options) {
        throw EDatabaseError("The connection string cannot be read: " +
                             MaskPassword(error, conninfo));
    }
    std::string text;
    for (const auto& [key, value] : *options) {
        if (key != "password") {
            text += (text.empty() ? "" : " ") + key + "=" + Quoted(value);
        }
    }
    return text;
}

std::string DescribeConnection(const std::string& conninfo) {
    const auto options = Parse(conninfo);
    if (!options) {
        return "an unreadable connection string";
    }
    std::string database, host, user;
    for (const auto& [key, value] : *options) {
        if (key == "dbname") {
            database = value;
        } else if (key == "host" || (key == "hostaddr" && host.empty())) {
            host = value;
        } else if (key == "user") {
            user = value;
        } else if (key == "service" && database.empty()) {
            database = "of service '" + value + "'";
        }
    }
    std::string text = database.empty()                ? "the default database"
                       : database.rfind("of ", 0) == 0 ? "the database " + database
                                                       : "database '" + database + "'";
    if (!host.empty()) {
        text += " on '" + host + "'";
    }
    if (!user.empty()) {
        text += " as user '" + user + "'";
    }
    return MaskPassword(text, conninfo);
}

namespace {

// Where in a string libpq cannot read a password may stand: everything from the first
// "password" on, and a URI's user part. Unread, the string's own bounds are unknown.
bool InSecretPart(const std::string& conninfo, const std::string& fragment) {
    const std::size_t password = FoldCase(conninfo).find("password");
    const std::size_t scheme = conninfo.find("://");
    const std::size_t at = scheme == std::string::npos ? std::string::npos : conninfo.rfind('@');
    for (std::size_t found = conninfo.find(fragment); found != std::string::npos;
         found = conninfo.find(fragment, found + 1)) {
        const std::size_t end = found + fragment.size();
        if ((password != std::string::npos && end > password) ||
            (at != std::string::npos && at > scheme && end > scheme + 3 && found < at)) {
            return true;
        }
    }
    return false;
}

// libpq's message about a string it cannot read quotes pieces of it ("missing \"=\" after
// \"2secret\""): every quoted piece that may be a password is masked.
void MaskQuotedPieces(std::string& message, const std::string& conninfo) {
    for (std::size_t open = message.find('"'); open != std::string::npos;) {
        const std::size_t close = message.find('"', open + 1);
        if (close == std::string::npos) {
            break;
        }
        const std::string piece = message.substr(open + 1, close - open - 1);
        if (!piece.empty() && piece != "=" && InSecretPart(conninfo, piece)) {
            message.replace(open + 1, piece.size(), kMask);
            open = message.find('"', open + std::string(kMask).size() + 2);
        } else {
            open = message.find('"', close + 1);
        }
    }
}

} // namespace

std::string MaskPassword(std::string message, const std::string& conninfo) {
    const auto options = Parse(conninfo);
    if (!options) {
        MaskQuotedPieces(message, conninfo);
    } else {
        for (const auto& [key, value] : *options) {
            if (key != "password" || value.empty()) {
                continue;
            }
            for (std::size_t at = message.find(value); at != std::string::npos;
                 at = message.find(value, at + std::string(kMask).size())) {
                message.replace(at, value.size(), kMask);
            }
        }
    }
    MaskAfter(message, "password=", " \t\n'\"");
    MaskAfter(message, "password = ", " \t\n'\"");
    // postgresql://user:secret@host
    for (std::size_t scheme = message.find("://"); scheme != std::string::npos;
         scheme = message.find("://", scheme + 3)) {
        const std::size_t at = message.find('@', scheme);
        const std::size_t colon = message.find(':', scheme + 3);
        const std::size_t space = message.find_first_of(" \t\n", scheme);
        if (at != std::string::npos && colon != std::string::npos && colon < at &&
            (space == std::string::npos || at < space)) {
            message.replace(colon + 1, at - colon - 1, kMask);
        }
    }
    return message;
}

} // namespace zel::host
