// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace lw::bench {

// Supplies template texts as benchmark input: one fixed, realistic prompt and one generated text
// whose size follows a field count. The fixed one mixes toggles, dropdowns, a stepper and a
// multiselect with plain prose. The generated one alternates literal text with fields taken in
// turn from a short list, so equal counts give identical texts.
inline QString longestSample() {
    return QStringLiteral(
        "Generate a comprehensive video production prompt with cinematic quality direction. Include detailed "
        "shot "
        "lists, camera specifications, lighting direction, color grading references, and post-production "
        "notes. "
        "Structure as a professional creative brief. [Include B-roll suggestions.|toggle::true] [Add sound "
        "design "
        "notes.|toggle::true]\n\nProject type: [>Type|dropdown:commercial|music video|short film|social "
        "content|corporate]\nReference: [>Style|dropdown:Wes Anderson|Christopher Nolan|Studio "
        "Ghibli|documentary|high fashion]\nPalette: [>Palette|dropdown:warm naturals|cold desaturated|vivid "
        "saturated|monochromatic|vintage film]\nAspect ratio: [>Ratio|dropdown:2.39:1 (cinema)|16:9 "
        "(standard)|4:3 "
        "(classic)|9:16 (vertical)::#2]\nDuration in seconds: [>Duration|stepper(10,120,5)::30]\n\nCamera: "
        "[Camera|multiselect:wide establishing|medium dialogue|close-up detail|POV|overhead|slow "
        "motion::#1,#2,#3]\n\n[DESCRIBE YOUR COMPLETE VIDEO CONCEPT]");
}

// About 100 KB with 1,000 fields of every kind between paragraphs of literal text.
inline QString largeTemplate(int fieldCount = 1000) {
    const QStringList fields{
        "[Topic]",
        "[>Tone|cycler:calm|bold|playful::#2]",
        "[Count|stepper(1,50,1)::7]",
        "[Areas|multiselect(sep=' / ', last=' and '):a|b|c|d|e::#1,#3,#5]",
        "[Include notes.|checkbox::yes]",
        "[*Body|textarea(2,8)::some text]",
        "[Ratio|slider(0,1,0.05)::0.35]",
        "[Accent|color(rgba)::#8000ff00]",
        "[When|date(dd.MM.yyyy)::2024-03-01]",
        "[?Extra]",
    };
    // Holds an escaped bracket, so the literal text also contains a bracket that opens no field.
    const QString paragraph = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed "
                                             "do eiusmod tempor incididunt ut labore et "
                                             "dolore magna aliqua (with \\[escaped] brackets). ");
    QString text;
    // Slightly above the real average of about 103 characters a field, so the appends need not
    // reallocate.
    text.reserve(110 * fieldCount);
    // Paragraph lengths chosen so that the whole text is about 100 characters a field.
    for (int i = 0; i < fieldCount; ++i) {
        // Every third piece is the full 151 characters and the others are cut to 33, before the
        // escaped bracket; that averages about 72.
        text += paragraph.left(i % 3 == 0 ? paragraph.size() : 33);
        // Ten fields in rotation, so 1,000 fields hold each of them 100 times, names included.
        text += fields[i % fields.size()];
        text += i % 5 == 4 ? QStringLiteral("\n") : QStringLiteral(" ");
    }
    return text;
}

} // namespace lw::bench
