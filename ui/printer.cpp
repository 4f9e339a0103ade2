// The poem printed line by line, laid out in 80-character lines with their line ends.
#include "ui/printer.h"

namespace vm {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr unsigned char kFirstPrintable = 32;  // bytes from here on count towards the break

constexpr int kNoticeRow = 24;
constexpr int kNoticeColumn = 11;
constexpr int kNoticeColour = 12;
constexpr int kNoticeBlank = 79;  // the spaces that blank the notice's row from column 1

PrinterFailure send(Devices& devices, std::string_view bytes) {
    if (bytes.empty()) return PrinterFailure::none;
    return devices.printerSend(bytes);
}

// Appends the text to the bytes to send, with the line ends that the printer rule puts in.
void layOut(double& column, std::string& bytes, std::string_view text) {
    if (static_cast<double>(text.size()) > kPrinterWidth - column && column != 0) {
        bytes += kLineEnd;
        column = 0;
    }
    for (char c : text) {
        bytes += c;
        column += 1;
        if (static_cast<unsigned char>(c) >= kFirstPrintable && column >= kPrinterWidth) {
            bytes += kLineEnd;
            column = 0;
        }
    }
}

// Sends the bytes laid out from the printer's column, which moves on only when they are taken.
PrinterFailure sendLaidOut(Printer& printer, Devices& devices, std::string_view text,
                           bool endLine) {
    double column = printer.column;
    std::string bytes;
    layOut(column, bytes, text);
    if (endLine) {
        bytes += kLineEnd;
        column = 0;
    }
    const PrinterFailure failure = send(devices, bytes);
    if (failure == PrinterFailure::none) printer.column = column;
    return failure;
}

std::string_view noticeCause(PrinterFailure failure) {
    switch (failure) {
        case PrinterFailure::none:
            break;
        case PrinterFailure::unavailable:
            return "STAMPANTE NON DISPONIBILE";
        case PrinterFailure::timeout:
            return "LA STAMPANTE NON RISPONDE";
        case PrinterFailure::outOfPaper:
            return "CARTA ESAURITA";
        case PrinterFailure::fault:
            return "GUASTO DELLA STAMPANTE";
        case PrinterFailure::permission:
            return "STAMPA NON PERMESSA";
        case PrinterFailure::ioError:
            break;
        case PrinterFailure::cancelled:
            return "STAMPA ANNULLATA";
    }
    return "ERRORE DI STAMPA";
}

// The end of a print command whose printer failed.
void endWithNotice(Console& console, Printer& printer, PrinterFailure failure) {
    bell(console);
    const int row = console.row, column = console.column, colour = console.foreground;
    setCursor(console, kNoticeRow, kNoticeColumn);
    setColour(console, kNoticeColour);
    printText(console, printNotice(failure));
    setColour(console, colour);
    // The cursor may have stood in the pending wrap, which setCursor cannot name.
    console.row = row;
    console.column = column;
    printer.noticeShown = true;
    console.devices->printerRelease();
    printer.column = 0;
}

}  // namespace

PrinterFailure printerText(Printer& printer, Devices& devices, std::string_view text) {
    return sendLaidOut(printer, devices, text, false);
}

PrinterFailure printerLine(Printer& printer, Devices& devices, std::string_view text) {
    return sendLaidOut(printer, devices, text, true);
}

std::string printNotice(PrinterFailure failure) {
    return "STAMPA NON RIUSCITA: " + std::string(noticeCause(failure));
}

std::string printPoem(Console& console, const Poem& poem, Printer& printer) {
    Devices& devices = *console.devices;
    PrinterFailure failure = printerLine(printer, devices, " ");
    std::string key;
    for (int i = 1; i <= poem.lineCount && failure == PrinterFailure::none; ++i) {
        failure = printerText(printer, devices, "  ");
        if (failure == PrinterFailure::none) {
            failure = printerLine(printer, devices, poem.lineText[static_cast<std::size_t>(i)]);
        }
        if (failure == PrinterFailure::none) key = readKey(console);
    }
    // The command's job is finished with its last line: the poem goes to paper now, and nothing
    // of it waits for the program's end.
    if (failure == PrinterFailure::none) failure = devices.printerRelease();
    if (failure == PrinterFailure::none) return key;
    endWithNotice(console, printer, failure);
    return "";
}

void clearPrintNotice(Console& console, Printer& printer) {
    if (!printer.noticeShown) return;
    setCursor(console, kNoticeRow, 1);
    printText(console, std::string(kNoticeBlank, ' '));
    printer.noticeShown = false;
}

}  // namespace vm
