// The poem printed line by line, laid out in 80-character lines with their line ends.
#include "ui/printer.h"

#include "runtime/fatal.h"

namespace vm {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr unsigned char kFirstPrintable = 32;  // bytes from here on count towards the break

void send(Devices& devices, std::string_view bytes) {
    if (bytes.empty()) return;
    const std::string failure = devices.printerSend(bytes);
    if (!failure.empty()) fatalStop(failure, FatalPlace::printerFailed);
}

// Appends the text to the bytes to send, with the line ends that the printer rule puts in.
void layOut(Printer& printer, std::string& bytes, std::string_view text) {
    if (static_cast<double>(text.size()) > kPrinterWidth - printer.column && printer.column != 0) {
        bytes += kLineEnd;
        printer.column = 0;
    }
    for (char c : text) {
        bytes += c;
        printer.column += 1;
        if (static_cast<unsigned char>(c) >= kFirstPrintable && printer.column >= kPrinterWidth) {
            bytes += kLineEnd;
            printer.column = 0;
        }
    }
}

}  // namespace

void printerText(Printer& printer, Devices& devices, std::string_view text) {
    std::string bytes;
    layOut(printer, bytes, text);
    send(devices, bytes);
}

void printerLine(Printer& printer, Devices& devices, std::string_view text) {
    std::string bytes;
    layOut(printer, bytes, text);
    bytes += kLineEnd;
    printer.column = 0;
    send(devices, bytes);
}

std::string printPoem(Console& console, const Poem& poem, Printer& printer) {
    Devices& devices = *console.devices;
    printerLine(printer, devices, " ");
    std::string key;
    for (int i = 1; i <= poem.lineCount; ++i) {
        printerText(printer, devices, "  ");
        printerLine(printer, devices, poem.lineText[static_cast<std::size_t>(i)]);
        key = readKey(console);
    }
    return key;
}

}  // namespace vm
