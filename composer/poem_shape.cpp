// The poem's shape: stanza and line counts drawn until the poem has 1 to 21 lines, and the lines
// dealt out to the stanzas in turn.
#include "composer/composer.h"

namespace vm {

void drawPoemShape(RandomSource& random, Clock& clock, Poem& poem, PoemShape& shape,
                   double& startTime) {
    do {
        startTime = timeOfDay(clock);
        shape.linesPerStanza.fill(0);
        for (int i = 1; i <= kLineSlots; ++i) {
            poem.lineText[i].clear();
            poem.stanzaOfLine[i] = 0;
            poem.phraseOfLine[i] = 0;
        }
        poem.lineCount = 0;
        shape.filledStanzas = 0;
        shape.stanzaCount = drawInt(random, kStanzaSlots, 1);
        for (int s = 1; s <= shape.stanzaCount; ++s) {
            shape.linesPerStanza[s] = drawInt(random, kMostLinesPerStanza + 1, 0);
            poem.lineCount += shape.linesPerStanza[s];
            if (shape.linesPerStanza[s] > 0) shape.filledStanzas += 1;
        }
    } while (poem.lineCount == 0 || poem.lineCount > kMostLines);
}

void assignLinesToStanzas(Poem& poem, PoemShape& shape) {
    int k = 0;
    for (int j = 1; j <= poem.lineCount; ++j) {
        do {
            if (++k > kStanzaSlots) k = 1;
        } while (shape.linesPerStanza[k] == 0);
        shape.linesPerStanza[k] -= 1;
        poem.stanzaOfLine[j] = k;
    }
}

}  // namespace vm
