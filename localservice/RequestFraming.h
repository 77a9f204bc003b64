#pragma once

#include <cstddef>
#include <string>

namespace localservice {

// How much of a request has arrived, read as its bytes come: where its head ends, how its
// body is framed (a declared length, or chunks up to the last one), and whether the whole of
// it is here. Each byte is read once, however slowly the request comes. A request that
// passes the limits or breaks its framing is "complete" too: nothing more need be waited
// for. One past a limit is refused by its reader from what is here; one whose framing is
// broken or could be read another way (a line ending in a bare LF or CR, a folded line, a
// field name with spaces, a length beside chunks, two lengths or codings) is malformed: it is
// answered at once and its connection closed, so that no reader ever frames it otherwise.
class RequestFraming {
  public:
    struct Limits {
        std::size_t maximumHeadBytes = 64 * 1024;
        // Of the body as it travels (a chunked body's chunk lines count too).
        std::size_t maximumBodyBytes = 12 * 1024 * 1024;
    };
    // The longest chunk line (its size and extensions).
    static constexpr std::size_t kLongestChunkLine = 1024;

    explicit RequestFraming(Limits limits) : limits_(limits) {}

    // Reads what `buffered` (the connection's bytes from the request's first on) holds past
    // what was read. A client waiting to be told to send its body ("Expect: 100-continue")
    // is told by whoever reads here (takeContinue), so the line is taken out of the head:
    // the request's reader then only reads it.
    void read(std::string& buffered);
    bool complete() const { return stage_ == Stage::Complete; }
    // Whether the head is all here (its body, if any, being read), or the request complete.
    bool headRead() const { return stage_ != Stage::Head; }
    // Complete because it passed a limit or broke its framing: its reader refuses it, and
    // nothing after it can be told apart from it.
    bool refused() const { return refused_; }
    // Refused because its framing is broken or ambiguous (see above).
    bool malformed() const { return malformed_; }
    // The bytes of the request, once it is complete and not refused (what follows is the
    // next request's).
    std::size_t length() const { return cursor_; }
    // True once, when the head asked to be told to send its body and its body is awaited.
    bool takeContinue();
    // Once the head is read and the request not refused: where its body begins. Its whole
    // length, when its head declares it (no body: none; never past the limits, a longer one
    // is refused), so that its bytes can be given room at once; 0 while unknown (a head still
    // coming, a body in chunks).
    std::size_t bodyStart() const { return bodyStart_; }
    std::size_t declaredLength() const;

  private:
    enum class Stage { Head, Length, ChunkLine, ChunkData, ChunkEnd, Trailer, Complete };
    // Reads on from `cursor_` as far as the bytes here go.
    void advance(std::string& buffered);
    // Reads the head that ends at `end` (its blank line's first byte).
    void readHead(std::string& buffered, std::size_t end);
    // The next line from `cursor_` ("\r\n" at its end), without its end; false while it has
    // not all come (or, past `longest` bytes, after refusing it).
    bool nextLine(const std::string& buffered, std::size_t longest, std::string& line);
    // Whether the head's lines from `headScanned_` to `end` end in CRLF only; a CR at `end`
    // is judged once what follows it comes.
    bool headLinesEndWell(const std::string& buffered, std::size_t end);
    void refuse(bool malformed = false) {
        stage_ = Stage::Complete;
        refused_ = true;
        malformed_ = malformed_ || malformed;
    }

    const Limits limits_;
    Stage stage_ = Stage::Head;
    std::size_t cursor_ = 0;
    std::size_t bodyStart_ = 0;
    std::size_t remaining_ = 0;  // of the declared body, or of the chunk being read
    bool chunked_ = false;
    std::size_t declaredBody_ = 0;  // the length its head declared (none: no body)
    std::size_t lineSearched_ = 0;  // how far the line being read was searched
    std::size_t headScanned_ = 0;   // how far the head's line ends were checked
    bool continueWanted_ = false;
    bool refused_ = false;
    bool malformed_ = false;
};

}  // namespace localservice
