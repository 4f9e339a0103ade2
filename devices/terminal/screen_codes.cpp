// The screen's control strings, read once from terminfo for the terminal in use.
#include "devices/terminal/screen_codes.h"

#include "devices/terminal/terminfo.h"

namespace vm {

// Fixed strings are fetched from terminfo here, while those that depend on a row, column or count
// become functions that ask terminfo at each call, so its entry must be loaded beforehand and stay
// so while they are used.
ScreenCodes screenCodesOfTerminal(int colours) {
    ScreenCodes codes;
    codes.cursorTo = [](int row, int column) { return terminfoText("cup", row, column); };
    codes.toColumn = [](int column) { return terminfoText("hpa", column); };
    codes.toRow = [](int row) { return terminfoText("vpa", row); };
    codes.right = [](int count) { return terminfoText("cuf", count); };
    codes.left = [](int count) { return terminfoText("cub", count); };
    codes.home = terminfoText("home");
    codes.carriageReturn = terminfoText("cr");
    codes.right1 = terminfoText("cuf1");
    codes.left1 = terminfoText("cub1");
    codes.reset = terminfoText("sgr0");
    codes.bold = terminfoText("bold");
    codes.reverse = terminfoText("rev");
    if (colours > 0) {
        // Black, which penChange sends again after each reset, because the reset drops the
        // background too.
        codes.background = terminfoText("setab", 0);
        for (int colour = 0; colour < colours; ++colour) {
            codes.foreground[static_cast<std::size_t>(colour)] = terminfoText("setaf", colour);
        }
    }
    codes.clear = terminfoText("clear");
    codes.clearToEnd = terminfoText("el");
    codes.marginsOff = terminfoText("rmam");
    codes.marginsOn = terminfoText("smam");
    codes.autoMargins = terminfoFlag("am");
    codes.newlineGlitch = terminfoFlag("xenl");
    // With bce an erase fills with the background in use; with colours but no bce, eraseRest
    // declines and repaintBytes draws every cell.
    codes.erasesToBlack = colours == 0 || terminfoFlag("bce");
    return codes;
}

}  // namespace vm
