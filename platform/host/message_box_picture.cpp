/*
 * Paints a message box into a plain pixel array and records where each button lies, so that
 * whoever shows the picture can match a click to an answer. The text is broken into lines first,
 * because their widths and number set the picture's size, and the pixels are allocated only then.
 * Measuring and drawing go through the same per-byte advances, which keeps the measured width of a
 * line and its ink in step. The button list serves both the drawing and the Escape answer. Fonts
 * are opened anew in each public call that needs them.
 */
#include "platform/host/message_box_picture.h"

#include <algorithm>
#include <memory>

namespace plat::host {
namespace {

constexpr int32_t kMargin = 16;
constexpr int32_t kButtonWidth = 80;
constexpr int32_t kButtonHeight = 26;
constexpr int32_t kButtonGap = 10;

std::unique_ptr<GlyphFont> BoxFont(bool title)
{
    GlyphFontSpec spec;
    spec.height = kGlyphDefaultHeight;
    spec.weight = title ? kGlyphWeightBold : kGlyphWeightNormal;
    return CreateGlyphFont(spec);
}

int32_t LineWidth(GlyphFont& font, const std::string& text)
{
    int32_t width = 0;
    // Bytes are read as unsigned char, since a signed char would turn codes above 127 into
    // negative numbers.
    for (unsigned char c : text) {
        int32_t advance = 0;
        font.GetCharWidths(c, c, &advance);
        width += advance;
    }
    return width;
}

GlyphCell DrawLine(GlyphFont& font, const std::string& text)
{
    const GlyphTextMetrics& m = font.GetTextMetrics();
    // An empty text still gets a cell one pixel wide.
    GlyphCell line(std::max(LineWidth(font, text), 1), m.height);
    GlyphCell cell(m.maxCharWidth * 2, m.height);
    int32_t x = 0;
    for (unsigned char c : text) {
        int32_t advance = 0;
        font.GetCharWidths(c, c, &advance);
        if (font.DrawChar(c, cell)) {
            for (int32_t y = 0; y < cell.Height(); ++y)
                for (int32_t k = 0; k < cell.Width(); ++k)
                    if (cell.IsInked(k, y))
                        line.Ink(x + k, y);
        }
        // A character that cannot be drawn keeps its advance and so leaves a gap, which holds the
        // line to the width LineWidth measured.
        x += advance;
    }
    return line;
}

// Each stretch between line feeds gives at least one line, so empty lines survive, an empty text
// gives one empty line, and a text ending in a line feed gives an empty last line. A carriage
// return before the line feed is dropped.
std::vector<std::string> BreakLines(GlyphFont& font, const std::string& text, int32_t width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string rest = text.substr(start, end - start);
        if (!rest.empty() && rest.back() == '\r')
            rest.pop_back();
        do {
            // The longest head that fits, ended at a blank where there is one.
            size_t fit = 0;
            size_t blank = std::string::npos;
            int32_t used = 0;
            while (fit < rest.size()) {
                int32_t advance = 0;
                font.GetCharWidths(static_cast<unsigned char>(rest[fit]), static_cast<unsigned char>(rest[fit]),
                                   &advance);
                // The first character is taken even when it is wider than the whole width; without
                // that the loop would cut nothing and never end.
                if (used + advance > width && fit > 0)
                    break;
                if (rest[fit] == ' ')
                    blank = fit;
                used += advance;
                ++fit;
            }
            size_t cut = fit;
            size_t next = fit;
            // With advances of 8 and a width of 40, "ab cdef" stops at fit 5 with blank 2: the
            // line is "ab" and the rest "cdef". "abcdefg" has no blank and is cut into "abcde" and
            // "fg".
            if (fit < rest.size() && blank != std::string::npos) {
                cut = blank;
                next = blank;
            }
            while (cut > 0 && rest[cut - 1] == ' ')
                --cut;
            while (next < rest.size() && rest[next] == ' ')
                ++next;
            lines.push_back(rest.substr(0, cut));
            rest.erase(0, next);
        } while (!rest.empty());
        start = end + 1;
    }
    return lines;
}

class cCanvas {
public:
    explicit cCanvas(MessageBoxPicture& p) : mP(p) {}
    // Right and bottom are exclusive, and the rectangle is clipped to the picture, so callers may
    // pass parts that lie outside.
    void Fill(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour)
    {
        for (int32_t y = std::max(top, 0); y < std::min(bottom, mP.height); ++y)
            for (int32_t x = std::max(left, 0); x < std::min(right, mP.width); ++x)
                mP.pixels[static_cast<size_t>(y) * mP.width + x] = colour;
    }
    void Frame(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour)
    {
        Fill(left, top, right, top + 1, colour);
        Fill(left, bottom - 1, right, bottom, colour);
        Fill(left, top, left + 1, bottom, colour);
        Fill(right - 1, top, right, bottom, colour);
    }
    void Ink(const GlyphCell& cell, int32_t left, int32_t top, uint32_t colour)
    {
        for (int32_t y = 0; y < cell.Height(); ++y)
            for (int32_t x = 0; x < cell.Width(); ++x)
                if (cell.IsInked(x, y))
                    Fill(left + x, top + y, left + x + 1, top + y + 1, colour);
    }

private:
    MessageBoxPicture& mP;
};

}  // namespace

// Only the low four bits choose the set: 0x24, Yes and No with the question icon, gives 4. Unknown
// sets get a lone OK, so the list is never empty. Its order matters, as the last entry is the
// Escape answer.
std::vector<MessageBoxButton> MessageBoxButtons(uint32_t style)
{
    switch (style & 0xF) {
    case kMbOkCancel:
        return {{kIdOk, "OK"}, {kIdCancel, "Cancel"}};
    case kMbYesNoCancel:
        return {{kIdYes, "Yes"}, {kIdNo, "No"}, {kIdCancel, "Cancel"}};
    case kMbYesNo:
        return {{kIdYes, "Yes"}, {kIdNo, "No"}};
    default:
        return {{kIdOk, "OK"}};
    }
}

int MessageBoxEscapeAnswer(uint32_t style)
{
    return MessageBoxButtons(style).back().answer;
}

GlyphCell DrawMessageBoxLine(const std::string& text, bool title)
{
    std::unique_ptr<GlyphFont> font = BoxFont(title);
    return font != nullptr ? DrawLine(*font, text) : GlyphCell();
}

std::vector<std::string> BreakMessageBoxText(const std::string& text, int32_t width)
{
    std::unique_ptr<GlyphFont> font = BoxFont(false);
    return font != nullptr ? BreakLines(*font, text, width) : std::vector<std::string>{text};
}

bool DrawMessageBoxPicture(const MessageBoxRequest& request, MessageBoxPicture& out)
{
    std::unique_ptr<GlyphFont> titleFont = BoxFont(true);
    std::unique_ptr<GlyphFont> font = BoxFont(false);
    if (titleFont == nullptr || font == nullptr)
        return false;
    const std::vector<std::string> lines = BreakLines(*font, request.text, kMessageBoxTextWidth);
    const std::vector<MessageBoxButton> buttons = MessageBoxButtons(request.style);
    const int32_t lineHeight = font->GetTextMetrics().height;
    const int32_t titleHeight = titleFont->GetTextMetrics().height + 6;

    int32_t textWidth = 0;
    for (const std::string& line : lines)
        textWidth = std::max(textWidth, LineWidth(*font, line));
    // Three buttons take 3 * 90 - 10 = 260 pixels, as the last one has no gap after it.
    const int32_t rowWidth = static_cast<int32_t>(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    const std::string caption = request.caption;
    MessageBoxPicture p;
    // The title is not broken, so a long caption widens the box.
    p.width = std::max({textWidth + 2 * kMargin, rowWidth + 2 * kMargin, LineWidth(*titleFont, caption) + 12, 200});
    const int32_t textTop = 1 + titleHeight + kMargin;
    const int32_t buttonTop = textTop + static_cast<int32_t>(lines.size()) * lineHeight + kMargin;
    p.height = buttonTop + kButtonHeight + 12;
    p.pixels.assign(static_cast<size_t>(p.width) * p.height, kMessageBoxFace);

    cCanvas canvas(p);
    canvas.Frame(0, 0, p.width, p.height, kMessageBoxFrame);
    canvas.Fill(1, 1, p.width - 1, 1 + titleHeight, kMessageBoxTitle);
    canvas.Ink(DrawLine(*titleFont, caption), 6, 4, kMessageBoxTitleText);
    for (size_t i = 0; i < lines.size(); ++i)
        canvas.Ink(DrawLine(*font, lines[i]), kMargin, textTop + static_cast<int32_t>(i) * lineHeight, kMessageBoxText);
    int32_t left = (p.width - rowWidth) / 2;
    for (const MessageBoxButton& b : buttons) {
        canvas.Frame(left, buttonTop, left + kButtonWidth, buttonTop + kButtonHeight, kMessageBoxFrame);
        const GlyphCell label = DrawLine(*font, b.label);
        canvas.Ink(label, left + (kButtonWidth - label.Width()) / 2, buttonTop + (kButtonHeight - label.Height()) / 2,
                   kMessageBoxText);
        p.buttons.push_back({left, buttonTop, left + kButtonWidth, buttonTop + kButtonHeight, b.answer});
        left += kButtonWidth + kButtonGap;
    }
    // Written only on success; a failure above leaves the caller's picture as it was.
    out = std::move(p);
    return true;
}

}  // namespace plat::host
