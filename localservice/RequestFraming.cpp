#include "RequestFraming.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/foundation/Text.h"

namespace localservice {
namespace {

bool isDigits(std::string_view text, bool hexadecimal) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [hexadecimal](char c) {
        return (c >= '0' && c <= '9') ||
               (hexadecimal && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    });
}

// A field name's characters (RFC 9110's token): no space, no control, no separator.
bool isFieldName(std::string_view name) {
    constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
    return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               kSymbols.find(c) != std::string_view::npos;
    });
}

}  // namespace

void RequestFraming::read(std::string& buffered) {
    advance(buffered);
    // A chunked body is bounded as it travels, its chunk lines too. Until the request is
    // whole, every byte past its head is its body's.
    const bool chunks = stage_ == Stage::ChunkLine || stage_ == Stage::ChunkData ||
                        stage_ == Stage::ChunkEnd || stage_ == Stage::Trailer;
    if (chunks && buffered.size() - bodyStart_ > limits_.maximumBodyBytes)
        refuse();
}

void RequestFraming::advance(std::string& buffered) {
    while (stage_ != Stage::Complete) {
        switch (stage_) {
            case Stage::Head: {
                // The blank line may have begun in what was read before.
                const auto end = buffered.find("\r\n\r\n", cursor_ < 3 ? 0 : cursor_ - 3);
                // A line ending in a bare LF (or CR) is refused as soon as it comes: a reader
                // that took it for a line's end would see another head.
                if (!headLinesEndWell(buffered,
                                      end == std::string::npos ? buffered.size() : end + 4)) {
                    refuse(true);
                    return;
                }
                if (end == std::string::npos) {
                    cursor_ = buffered.size();
                    if (buffered.size() > limits_.maximumHeadBytes)
                        refuse();
                    return;
                }
                if (end > limits_.maximumHeadBytes) {
                    refuse();
                    return;
                }
                readHead(buffered, end);
                break;
            }
            case Stage::Length: {
                const std::size_t here = buffered.size() - cursor_;
                if (here < remaining_) {
                    remaining_ -= here;
                    cursor_ = buffered.size();
                    return;
                }
                cursor_ += remaining_;
                stage_ = Stage::Complete;
                break;
            }
            case Stage::ChunkLine: {
                std::string line;
                if (!nextLine(buffered, kLongestChunkLine, line))
                    return;
                const std::string_view size = std::string_view(line).substr(0, line.find(';'));
                if (!isDigits(size, true)) {
                    refuse(true);
                    break;
                }
                if (size.size() > 8) {
                    refuse();
                    break;
                }
                remaining_ = std::strtoul(std::string(size).c_str(), nullptr, 16);
                stage_ = remaining_ == 0 ? Stage::Trailer : Stage::ChunkData;
                if (remaining_ > limits_.maximumBodyBytes)
                    refuse();
                break;
            }
            case Stage::ChunkData: {
                const std::size_t taken = std::min(remaining_, buffered.size() - cursor_);
                cursor_ += taken;
                remaining_ -= taken;
                if (remaining_ > 0)
                    return;
                stage_ = Stage::ChunkEnd;
                break;
            }
            case Stage::ChunkEnd: {
                const std::size_t here = std::min<std::size_t>(2, buffered.size() - cursor_);
                if (buffered.compare(cursor_, here, std::string_view("\r\n", here)) != 0) {
                    refuse(true);
                    break;
                }
                if (here < 2)
                    return;
                cursor_ += 2;
                stage_ = Stage::ChunkLine;
                break;
            }
            case Stage::Trailer: {
                // Fields after the last chunk, up to a blank line.
                std::string line;
                if (!nextLine(buffered, limits_.maximumHeadBytes, line))
                    return;
                if (line.empty())
                    stage_ = Stage::Complete;
                break;
            }
            case Stage::Complete:
                break;
        }
    }
}

bool RequestFraming::headLinesEndWell(const std::string& buffered, std::size_t end) {
    for (; headScanned_ < end; ++headScanned_) {
        const char c = buffered[headScanned_];
        if (c == '\n' && (headScanned_ == 0 || buffered[headScanned_ - 1] != '\r'))
            return false;
        if (c == '\r') {
            if (headScanned_ + 1 == buffered.size())
                return true;
            if (buffered[headScanned_ + 1] != '\n')
                return false;
        }
    }
    return true;
}

void RequestFraming::readHead(std::string& buffered, std::size_t end) {
    bool chunked = false;
    bool otherCoding = false;
    bool badField = false;
    std::vector<std::string> lengths;
    std::vector<std::pair<std::size_t, std::size_t>> expectLines;  // start, length with "\r\n"
    for (std::size_t start = buffered.find("\r\n"); start < end;) {
        start += 2;
        const std::size_t stop = std::min(buffered.find("\r\n", start), end);
        const std::string_view line(buffered.data() + start, stop - start);
        start = stop;
        // Every field is "name: value", its name a token right before the colon: a folded
        // line or a name with spaces is read by some as a field of its own, by others not.
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || !isFieldName(line.substr(0, colon))) {
            badField = true;
            continue;
        }
        const std::string_view name = line.substr(0, colon);
        const std::string value = foundation::text::trimmedSpacesAndTabs(line.substr(colon + 1));
        if (foundation::text::equalsCaseInsensitive(name, "transfer-encoding")) {
            // Only "chunked" alone is read as chunks by the request's reader.
            if (chunked || !foundation::text::equalsCaseInsensitive(value, "chunked"))
                otherCoding = true;
            chunked = true;
        } else if (foundation::text::equalsCaseInsensitive(name, "content-length")) {
            lengths.push_back(value);
        } else if (foundation::text::equalsCaseInsensitive(name, "expect") &&
                   foundation::text::equalsCaseInsensitive(value, "100-continue")) {
            expectLines.emplace_back(line.data() - buffered.data() - 2, line.size() + 2);
        }
    }
    // The lines asking to be told to send the body go (from the last, so that the earlier
    // ones stay where they were found).
    for (auto line = expectLines.rbegin(); line != expectLines.rend(); ++line) {
        buffered.erase(line->first, line->second);
        end -= line->second;
    }
    bodyStart_ = cursor_ = end + 4;
    // A length beside chunks is read by some as the one, by others as the other: such a
    // request is refused, and so its connection ends with the answer (RFC 9112, 6.1).
    if (badField || otherCoding || (chunked && !lengths.empty()) || lengths.size() > 1 ||
        (!lengths.empty() && !isDigits(lengths.front(), false))) {
        refuse(true);
    } else if (chunked) {
        chunked_ = true;
        stage_ = Stage::ChunkLine;
    } else if (lengths.empty()) {
        stage_ = Stage::Complete;
    } else if (lengths.front().size() > 12 ||
               std::strtoull(lengths.front().c_str(), nullptr, 10) > limits_.maximumBodyBytes) {
        refuse();
    } else {
        remaining_ = std::strtoull(lengths.front().c_str(), nullptr, 10);
        declaredBody_ = remaining_;
        stage_ = remaining_ == 0 ? Stage::Complete : Stage::Length;
    }
    continueWanted_ = !expectLines.empty() && stage_ != Stage::Complete;
}

bool RequestFraming::nextLine(const std::string& buffered, std::size_t longest, std::string& line) {
    // A line that comes slowly is searched once: from where the last search ended.
    const std::size_t from = std::max(cursor_, lineSearched_ > 0 ? lineSearched_ - 1 : 0);
    const auto end = buffered.find("\r\n", from);
    if (end == std::string::npos) {
        lineSearched_ = buffered.size();
        if (buffered.size() - cursor_ > longest)
            refuse();
        return false;
    }
    lineSearched_ = 0;
    if (end - cursor_ > longest) {
        refuse();
        return false;
    }
    line.assign(buffered, cursor_, end - cursor_);
    // A bare LF or CR inside is a line's end to some readers.
    if (line.find_first_of("\r\n") != std::string::npos) {
        refuse(true);
        return false;
    }
    cursor_ = end + 2;
    return true;
}

std::size_t RequestFraming::declaredLength() const {
    if (refused_ || stage_ == Stage::Head)
        return 0;
    if (chunked_)
        return 0;
    return bodyStart_ + declaredBody_;
}

bool RequestFraming::takeContinue() {
    const bool wanted = continueWanted_ && stage_ != Stage::Complete;
    continueWanted_ = false;
    return wanted;
}

}  // namespace localservice
