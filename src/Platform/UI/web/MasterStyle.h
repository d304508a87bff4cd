#pragma once

namespace tarvel::web {

// The default style sheet every page is laid out over.
const char* masterStyleSheet();

} // namespace tarvel::web
