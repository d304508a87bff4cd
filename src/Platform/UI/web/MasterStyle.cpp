/*
 * Supplies the base style rules as one CSS text built into the program. The function does no work
 * of its own: it returns a pointer to a string literal, which stays valid for the whole run and
 * must not be freed or changed by the caller.
 */
#include "Platform/UI/web/MasterStyle.h"

namespace tarvel::web {

// The look of plain HTML before a page's own styles: block elements, headings, lists, tables, and the form
// controls of login pages (the text fields drawn over inputs need a box of a known size to sit in).
const char* masterStyleSheet() {
    // Everything up to the closing delimiter is style sheet text, so a C++ comment placed inside
    // would become part of the CSS. Under the CSS cascade, specificity decides before order:
    // input[type="hidden"] stays undisplayed although the plain input rule further down sets
    // inline-block, and the checkbox and button rules override the general input size for the same
    // reason. Between equally specific rules the later one wins, so order matters there. Margins
    // in em follow the element's own font size: with a 16px parent, h1 is 32px and its 0.67em
    // margin is 21.44px.
    return R"CSS(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, nav, section, article, aside, main, figure,
figcaption, details, summary, legend { display: block; }
head, script, style, title, meta, link, base, noscript, template, input[type="hidden"], [hidden] { display: none; }
html { background-color: #ffffff; color: #000000; }
body { margin: 8px; line-height: normal; }
p, blockquote, ul, ol, dl, fieldset, figure, pre { margin-top: 1em; margin-bottom: 1em; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { margin: 1.33em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
pre, code, kbd, samp, tt, textarea { white-space: pre; }
pre { white-space: pre; }
center { text-align: center; }
blockquote { margin-left: 40px; margin-right: 40px; }
ul, ol, menu, dir { padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
li { display: list-item; }
dd { margin-left: 40px; }
hr { border: 1px inset #a0a0a0; margin: 0.5em auto; }
a[href] { color: #0645ad; text-decoration: underline; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
fieldset { border: 1px solid #c0c0c0; padding: 0.35em 0.75em 0.6em; margin-left: 2px; margin-right: 2px; }
input, textarea, select, button { display: inline-block; font-size: 14px; vertical-align: middle; }
input { width: 180px; height: 24px; border: 1px solid #a0a0a0; background-color: #ffffff; }
textarea { width: 180px; height: 48px; border: 1px solid #a0a0a0; background-color: #ffffff; }
input[type="checkbox"], input[type="radio"] { width: 14px; height: 14px; margin: 3px; }
input[type="submit"], input[type="button"], input[type="reset"], button {
    width: auto; height: auto; padding: 4px 12px; border: 1px solid #8c8c8c; border-radius: 4px;
    background-color: #e8e8e8; color: #000000; text-align: center; }
)CSS";
}

} // namespace tarvel::web
