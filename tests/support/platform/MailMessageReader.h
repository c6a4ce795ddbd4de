/*
 * Takes a composed multipart message apart with plain string searches, so a test can check headers
 * and bodies. One helper reads both the top headers and those of each part, and the boundary comes
 * from the top Content-Type. The input must be well formed, with a blank line after the headers
 * and a quoted boundary.
 */
#pragma once
// A small reader of the messages the mail composer writes: CRLF lines, headers until the
// blank line, parts between "--boundary" lines (bodies left encoded).

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform_test {

struct MailPart {
    std::map<std::string, std::string> headers;
    std::string body;
};

inline std::pair<std::map<std::string, std::string>, std::vector<MailPart>>
parseMailMessage(const std::string& message) {
    auto readHeaders = [](const std::string& block) {
        std::map<std::string, std::string> headers;
        std::string last;
        std::size_t pos = 0;
        while (pos < block.size()) {
            auto end = block.find("\r\n", pos);
            auto line = block.substr(pos, end - pos);
            pos = end + 2;
            // A folded line continues the header before it; its leading space is kept.
            if (!line.empty() && line[0] == ' ') {
                headers[last] += line;
                continue;
            }
            auto colon = line.find(": ");
            last = line.substr(0, colon);
            headers[last] = line.substr(colon + 2);
        }
        return headers;
    };
    auto split = message.find("\r\n\r\n");
    // Two characters past the split leave the last header its CRLF, which readHeaders needs to
    // step on.
    auto headers = readHeaders(message.substr(0, split + 2));
    auto type = headers["Content-Type"];
    auto b = type.find("boundary=\"");
    auto boundary = type.substr(b + 10, type.find('"', b + 10) - b - 10);
    std::vector<MailPart> parts;
    std::string delimiter = "\r\n--" + boundary;
    // The search starts at the blank line itself, because the first delimiter's CRLF may be the
    // second half of it.
    std::size_t pos = message.find(delimiter, split);
    while (pos != std::string::npos) {
        pos += delimiter.size();
        if (message.compare(pos, 2, "--") == 0) break;
        pos += 2;
        auto next = message.find(delimiter, pos);
        auto block = message.substr(pos, next - pos);
        auto blank = block.find("\r\n\r\n");
        parts.push_back({readHeaders(block.substr(0, blank + 2)), block.substr(blank + 4)});
        pos = next;
    }
    return {headers, parts};
}

} // namespace platform_test
