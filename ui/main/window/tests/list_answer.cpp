/*
 * Builds the raw bytes of a list answer, one record at a time, and puts three records behind an
 * HTTP head. The head gives no Content-Length, so the body lasts until the connection closes.
 */
#include "ui/main/window/tests/list_answer.h"

#include "protocol/list.h"

namespace zqc::test {

std::string Piece(int stamp, const std::string& category, const std::string& file, const std::string& contributor) {
    const std::string time = std::to_string(1300000000 + stamp);
    // The stamp shows up in both host names, the time and the short text: stamp 2 gives
    // "C1300000002.000.xml" and "Short 2". Empty fields keep their place, since a field is known
    // by its position.
    const std::string fields[18] = {"C" + time + ".000.xml",
                                    "1",
                                    "C" + time + ".000.bin",
                                    "",
                                    file,
                                    time,
                                    contributor,
                                    "pw",
                                    "4.60",
                                    "",
                                    "Short " + std::to_string(stamp),
                                    "Long",
                                    category,
                                    "",
                                    "1",
                                    "0",
                                    "1",
                                    ""};
    std::string piece;
    for (int i = 0; i < 18; ++i) {
        if (i > 0) piece += FieldSeparator;
        piece += fields[i];
    }
    return piece + RecordSeparator;
}

std::string ListAnswer() {
    // The stamps come as 2, 0, 1, in neither rising nor falling order.
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + Piece(2, "C013", "a.zq", "bob") +
           Piece(0, "C032", "b.zip", "alice") + Piece(1, "C013", "c.txt", "alice");
}

}  // namespace zqc::test
