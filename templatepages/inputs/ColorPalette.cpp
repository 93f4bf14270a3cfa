// SPDX-License-Identifier: MIT
#include "templatepages/inputs/ColorPalette.h"

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Supplies a fixed table of named colours and finds a given colour within one entry of it.
// colorPalette() hands out a single shared list of swatches, each with a name, a main colour and
// its named shades; shadeOf() works on one such swatch and turns a colour into the position of the
// matching shade. Searching the whole palette therefore means asking swatch by swatch and going on
// while the answer is -1. Because the result is a position, the order in which the shades are
// written in the table is part of what shadeOf() returns.
int ColorSwatch::shadeOf(quint32 argb) const {
    // The scan stops at the first match, so if a swatch listed one colour twice the lower index
    // would win. An empty list falls straight through to -1. On the red swatch, 0xFFEF5350 is
    // compared with "50", "100", "200" and "300" before it matches "400" and gives index 4. The
    // lists in this table hold at most fourteen shades, so a plain scan is enough and the index
    // fits an int with ease.
    for (qsizetype i = 0; i < shades.size(); ++i) {
        // The mask drops the top byte on both sides, so only red, green and blue are compared. The
        // shades in the table are all opaque, and without the mask a translucent colour could not
        // match one of them: 0x80F44336 is reduced to 0xF44336 and is found in the red swatch at
        // index 5, just like 0xFFF44336. A caller that needs the opacity has to keep it from its
        // own value, as the index says nothing about it.
        if ((shades.at(i).argb & 0xFFFFFFu) == (argb & 0xFFFFFFu))
            return static_cast<int>(i);
    }
    // Means that no shade of this swatch has exactly this colour; there is no nearest match, so
    // 0xFFF44337, one step of blue away from red's "500", also ends here. The value is not a valid
    // position and must be tested before it is used to index the shades. The swatch's main colour
    // is not compared separately: in this table it is found because it is repeated as the "500"
    // shade.
    return -1;
}

// The table is built on the first call and shared by later ones, so the returned reference stays
// valid while the program runs and callers need no copy. Rules to keep when editing: the main
// colour equals the "500" shade, which sits at index 5; "50" to "900" take indexes 0 to 9, and
// accents, where there are some, follow at 10 to 13. Colours may recur between swatches:
// 0xFFE0E0E0 is "300" in grey (index 3) and "900" in nearWhite (index 9), so a search in list
// order meets grey first.
const QList<ColorSwatch>& colorPalette() {
    // Material Design's primary swatches (no 850 or tonal shades; brown and the greys have no
    // accents), then near-black and near-white, each from its lightest shade to its darkest.
    // clang-format off
    static const QList<ColorSwatch> palette{
        {u"red"_s, 0xFFF44336u,
         {{u"50"_s, 0xFFFFEBEEu}, {u"100"_s, 0xFFFFCDD2u}, {u"200"_s, 0xFFEF9A9Au}, {u"300"_s, 0xFFE57373u},
          {u"400"_s, 0xFFEF5350u}, {u"500"_s, 0xFFF44336u}, {u"600"_s, 0xFFE53935u}, {u"700"_s, 0xFFD32F2Fu},
          {u"800"_s, 0xFFC62828u}, {u"900"_s, 0xFFB71C1Cu}, {u"A100"_s, 0xFFFF8A80u}, {u"A200"_s, 0xFFFF5252u},
          {u"A400"_s, 0xFFFF1744u}, {u"A700"_s, 0xFFD50000u}}},
        {u"pink"_s, 0xFFE91E63u,
         {{u"50"_s, 0xFFFCE4ECu}, {u"100"_s, 0xFFF8BBD0u}, {u"200"_s, 0xFFF48FB1u}, {u"300"_s, 0xFFF06292u},
          {u"400"_s, 0xFFEC407Au}, {u"500"_s, 0xFFE91E63u}, {u"600"_s, 0xFFD81B60u}, {u"700"_s, 0xFFC2185Bu},
          {u"800"_s, 0xFFAD1457u}, {u"900"_s, 0xFF880E4Fu}, {u"A100"_s, 0xFFFF80ABu}, {u"A200"_s, 0xFFFF4081u},
          {u"A400"_s, 0xFFF50057u}, {u"A700"_s, 0xFFC51162u}}},
        {u"purple"_s, 0xFF9C27B0u,
         {{u"50"_s, 0xFFF3E5F5u}, {u"100"_s, 0xFFE1BEE7u}, {u"200"_s, 0xFFCE93D8u}, {u"300"_s, 0xFFBA68C8u},
          {u"400"_s, 0xFFAB47BCu}, {u"500"_s, 0xFF9C27B0u}, {u"600"_s, 0xFF8E24AAu}, {u"700"_s, 0xFF7B1FA2u},
          {u"800"_s, 0xFF6A1B9Au}, {u"900"_s, 0xFF4A148Cu}, {u"A100"_s, 0xFFEA80FCu}, {u"A200"_s, 0xFFE040FBu},
          {u"A400"_s, 0xFFD500F9u}, {u"A700"_s, 0xFFAA00FFu}}},
        {u"deepPurple"_s, 0xFF673AB7u,
         {{u"50"_s, 0xFFEDE7F6u}, {u"100"_s, 0xFFD1C4E9u}, {u"200"_s, 0xFFB39DDBu}, {u"300"_s, 0xFF9575CDu},
          {u"400"_s, 0xFF7E57C2u}, {u"500"_s, 0xFF673AB7u}, {u"600"_s, 0xFF5E35B1u}, {u"700"_s, 0xFF512DA8u},
          {u"800"_s, 0xFF4527A0u}, {u"900"_s, 0xFF311B92u}, {u"A100"_s, 0xFFB388FFu}, {u"A200"_s, 0xFF7C4DFFu},
          {u"A400"_s, 0xFF651FFFu}, {u"A700"_s, 0xFF6200EAu}}},
        {u"indigo"_s, 0xFF3F51B5u,
         {{u"50"_s, 0xFFE8EAF6u}, {u"100"_s, 0xFFC5CAE9u}, {u"200"_s, 0xFF9FA8DAu}, {u"300"_s, 0xFF7986CBu},
          {u"400"_s, 0xFF5C6BC0u}, {u"500"_s, 0xFF3F51B5u}, {u"600"_s, 0xFF3949ABu}, {u"700"_s, 0xFF303F9Fu},
          {u"800"_s, 0xFF283593u}, {u"900"_s, 0xFF1A237Eu}, {u"A100"_s, 0xFF8C9EFFu}, {u"A200"_s, 0xFF536DFEu},
          {u"A400"_s, 0xFF3D5AFEu}, {u"A700"_s, 0xFF304FFEu}}},
        {u"blue"_s, 0xFF2196F3u,
         {{u"50"_s, 0xFFE3F2FDu}, {u"100"_s, 0xFFBBDEFBu}, {u"200"_s, 0xFF90CAF9u}, {u"300"_s, 0xFF64B5F6u},
          {u"400"_s, 0xFF42A5F5u}, {u"500"_s, 0xFF2196F3u}, {u"600"_s, 0xFF1E88E5u}, {u"700"_s, 0xFF1976D2u},
          {u"800"_s, 0xFF1565C0u}, {u"900"_s, 0xFF0D47A1u}, {u"A100"_s, 0xFF82B1FFu}, {u"A200"_s, 0xFF448AFFu},
          {u"A400"_s, 0xFF2979FFu}, {u"A700"_s, 0xFF2962FFu}}},
        {u"lightBlue"_s, 0xFF03A9F4u,
         {{u"50"_s, 0xFFE1F5FEu}, {u"100"_s, 0xFFB3E5FCu}, {u"200"_s, 0xFF81D4FAu}, {u"300"_s, 0xFF4FC3F7u},
          {u"400"_s, 0xFF29B6F6u}, {u"500"_s, 0xFF03A9F4u}, {u"600"_s, 0xFF039BE5u}, {u"700"_s, 0xFF0288D1u},
          {u"800"_s, 0xFF0277BDu}, {u"900"_s, 0xFF01579Bu}, {u"A100"_s, 0xFF80D8FFu}, {u"A200"_s, 0xFF40C4FFu},
          {u"A400"_s, 0xFF00B0FFu}, {u"A700"_s, 0xFF0091EAu}}},
        {u"cyan"_s, 0xFF00BCD4u,
         {{u"50"_s, 0xFFE0F7FAu}, {u"100"_s, 0xFFB2EBF2u}, {u"200"_s, 0xFF80DEEAu}, {u"300"_s, 0xFF4DD0E1u},
          {u"400"_s, 0xFF26C6DAu}, {u"500"_s, 0xFF00BCD4u}, {u"600"_s, 0xFF00ACC1u}, {u"700"_s, 0xFF0097A7u},
          {u"800"_s, 0xFF00838Fu}, {u"900"_s, 0xFF006064u}, {u"A100"_s, 0xFF84FFFFu}, {u"A200"_s, 0xFF18FFFFu},
          {u"A400"_s, 0xFF00E5FFu}, {u"A700"_s, 0xFF00B8D4u}}},
        {u"teal"_s, 0xFF009688u,
         {{u"50"_s, 0xFFE0F2F1u}, {u"100"_s, 0xFFB2DFDBu}, {u"200"_s, 0xFF80CBC4u}, {u"300"_s, 0xFF4DB6ACu},
          {u"400"_s, 0xFF26A69Au}, {u"500"_s, 0xFF009688u}, {u"600"_s, 0xFF00897Bu}, {u"700"_s, 0xFF00796Bu},
          {u"800"_s, 0xFF00695Cu}, {u"900"_s, 0xFF004D40u}, {u"A100"_s, 0xFFA7FFEBu}, {u"A200"_s, 0xFF64FFDAu},
          {u"A400"_s, 0xFF1DE9B6u}, {u"A700"_s, 0xFF00BFA5u}}},
        {u"green"_s, 0xFF4CAF50u,
         {{u"50"_s, 0xFFE8F5E9u}, {u"100"_s, 0xFFC8E6C9u}, {u"200"_s, 0xFFA5D6A7u}, {u"300"_s, 0xFF81C784u},
          {u"400"_s, 0xFF66BB6Au}, {u"500"_s, 0xFF4CAF50u}, {u"600"_s, 0xFF43A047u}, {u"700"_s, 0xFF388E3Cu},
          {u"800"_s, 0xFF2E7D32u}, {u"900"_s, 0xFF1B5E20u}, {u"A100"_s, 0xFFB9F6CAu}, {u"A200"_s, 0xFF69F0AEu},
          {u"A400"_s, 0xFF00E676u}, {u"A700"_s, 0xFF00C853u}}},
        {u"lightGreen"_s, 0xFF8BC34Au,
         {{u"50"_s, 0xFFF1F8E9u}, {u"100"_s, 0xFFDCEDC8u}, {u"200"_s, 0xFFC5E1A5u}, {u"300"_s, 0xFFAED581u},
          {u"400"_s, 0xFF9CCC65u}, {u"500"_s, 0xFF8BC34Au}, {u"600"_s, 0xFF7CB342u}, {u"700"_s, 0xFF689F38u},
          {u"800"_s, 0xFF558B2Fu}, {u"900"_s, 0xFF33691Eu}, {u"A100"_s, 0xFFCCFF90u}, {u"A200"_s, 0xFFB2FF59u},
          {u"A400"_s, 0xFF76FF03u}, {u"A700"_s, 0xFF64DD17u}}},
        {u"lime"_s, 0xFFCDDC39u,
         {{u"50"_s, 0xFFF9FBE7u}, {u"100"_s, 0xFFF0F4C3u}, {u"200"_s, 0xFFE6EE9Cu}, {u"300"_s, 0xFFDCE775u},
          {u"400"_s, 0xFFD4E157u}, {u"500"_s, 0xFFCDDC39u}, {u"600"_s, 0xFFC0CA33u}, {u"700"_s, 0xFFAFB42Bu},
          {u"800"_s, 0xFF9E9D24u}, {u"900"_s, 0xFF827717u}, {u"A100"_s, 0xFFF4FF81u}, {u"A200"_s, 0xFFEEFF41u},
          {u"A400"_s, 0xFFC6FF00u}, {u"A700"_s, 0xFFAEEA00u}}},
        {u"yellow"_s, 0xFFFFEB3Bu,
         {{u"50"_s, 0xFFFFFDE7u}, {u"100"_s, 0xFFFFF9C4u}, {u"200"_s, 0xFFFFF59Du}, {u"300"_s, 0xFFFFF176u},
          {u"400"_s, 0xFFFFEE58u}, {u"500"_s, 0xFFFFEB3Bu}, {u"600"_s, 0xFFFDD835u}, {u"700"_s, 0xFFFBC02Du},
          {u"800"_s, 0xFFF9A825u}, {u"900"_s, 0xFFF57F17u}, {u"A100"_s, 0xFFFFFF8Du}, {u"A200"_s, 0xFFFFFF00u},
          {u"A400"_s, 0xFFFFEA00u}, {u"A700"_s, 0xFFFFD600u}}},
        {u"amber"_s, 0xFFFFC107u,
         {{u"50"_s, 0xFFFFF8E1u}, {u"100"_s, 0xFFFFECB3u}, {u"200"_s, 0xFFFFE082u}, {u"300"_s, 0xFFFFD54Fu},
          {u"400"_s, 0xFFFFCA28u}, {u"500"_s, 0xFFFFC107u}, {u"600"_s, 0xFFFFB300u}, {u"700"_s, 0xFFFFA000u},
          {u"800"_s, 0xFFFF8F00u}, {u"900"_s, 0xFFFF6F00u}, {u"A100"_s, 0xFFFFE57Fu}, {u"A200"_s, 0xFFFFD740u},
          {u"A400"_s, 0xFFFFC400u}, {u"A700"_s, 0xFFFFAB00u}}},
        {u"orange"_s, 0xFFFF9800u,
         {{u"50"_s, 0xFFFFF3E0u}, {u"100"_s, 0xFFFFE0B2u}, {u"200"_s, 0xFFFFCC80u}, {u"300"_s, 0xFFFFB74Du},
          {u"400"_s, 0xFFFFA726u}, {u"500"_s, 0xFFFF9800u}, {u"600"_s, 0xFFFB8C00u}, {u"700"_s, 0xFFF57C00u},
          {u"800"_s, 0xFFEF6C00u}, {u"900"_s, 0xFFE65100u}, {u"A100"_s, 0xFFFFD180u}, {u"A200"_s, 0xFFFFAB40u},
          {u"A400"_s, 0xFFFF9100u}, {u"A700"_s, 0xFFFF6D00u}}},
        {u"deepOrange"_s, 0xFFFF5722u,
         {{u"50"_s, 0xFFFBE9E7u}, {u"100"_s, 0xFFFFCCBCu}, {u"200"_s, 0xFFFFAB91u}, {u"300"_s, 0xFFFF8A65u},
          {u"400"_s, 0xFFFF7043u}, {u"500"_s, 0xFFFF5722u}, {u"600"_s, 0xFFF4511Eu}, {u"700"_s, 0xFFE64A19u},
          {u"800"_s, 0xFFD84315u}, {u"900"_s, 0xFFBF360Cu}, {u"A100"_s, 0xFFFF9E80u}, {u"A200"_s, 0xFFFF6E40u},
          {u"A400"_s, 0xFFFF3D00u}, {u"A700"_s, 0xFFDD2C00u}}},
        {u"brown"_s, 0xFF795548u,
         {{u"50"_s, 0xFFEFEBE9u}, {u"100"_s, 0xFFD7CCC8u}, {u"200"_s, 0xFFBCAAA4u}, {u"300"_s, 0xFFA1887Fu},
          {u"400"_s, 0xFF8D6E63u}, {u"500"_s, 0xFF795548u}, {u"600"_s, 0xFF6D4C41u}, {u"700"_s, 0xFF5D4037u},
          {u"800"_s, 0xFF4E342Eu}, {u"900"_s, 0xFF3E2723u}}},
        {u"grey"_s, 0xFF9E9E9Eu,
         {{u"50"_s, 0xFFFAFAFAu}, {u"100"_s, 0xFFF5F5F5u}, {u"200"_s, 0xFFEEEEEEu}, {u"300"_s, 0xFFE0E0E0u},
          {u"400"_s, 0xFFBDBDBDu}, {u"500"_s, 0xFF9E9E9Eu}, {u"600"_s, 0xFF757575u}, {u"700"_s, 0xFF616161u},
          {u"800"_s, 0xFF424242u}, {u"900"_s, 0xFF212121u}}},
        {u"blueGrey"_s, 0xFF607D8Bu,
         {{u"50"_s, 0xFFECEFF1u}, {u"100"_s, 0xFFCFD8DCu}, {u"200"_s, 0xFFB0BEC5u}, {u"300"_s, 0xFF90A4AEu},
          {u"400"_s, 0xFF78909Cu}, {u"500"_s, 0xFF607D8Bu}, {u"600"_s, 0xFF546E7Au}, {u"700"_s, 0xFF455A64u},
          {u"800"_s, 0xFF37474Fu}, {u"900"_s, 0xFF263238u}}},
        {u"nearBlack"_s, 0xFF111111u,
         {{u"50"_s, 0xFF4D4D4Du}, {u"100"_s, 0xFF454545u}, {u"200"_s, 0xFF3B3B3Bu}, {u"300"_s, 0xFF303030u},
          {u"400"_s, 0xFF222222u}, {u"500"_s, 0xFF111111u}, {u"600"_s, 0xFF0D0D0Du}, {u"700"_s, 0xFF0A0A0Au},
          {u"800"_s, 0xFF050505u}, {u"900"_s, 0xFF000000u}}},
        {u"nearWhite"_s, 0xFFF2F2F2u,
         {{u"50"_s, 0xFFFFFFFFu}, {u"100"_s, 0xFFFCFCFCu}, {u"200"_s, 0xFFFAFAFAu}, {u"300"_s, 0xFFF7F7F7u},
          {u"400"_s, 0xFFF5F5F5u}, {u"500"_s, 0xFFF2F2F2u}, {u"600"_s, 0xFFEFEFEFu}, {u"700"_s, 0xFFEBEBEBu},
          {u"800"_s, 0xFFE6E6E6u}, {u"900"_s, 0xFFE0E0E0u}}}};
    // clang-format on
    return palette;
}

} // namespace lw
