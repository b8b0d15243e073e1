#include "interchange/movie_words.h"

#include "charset/ascii.h"
#include "charset/case_fold.h"
#include "charset/utf8.h"
#include "interchange/text.h"

namespace interchange {

namespace {

// Movie words in the languages of the listings services, in lower case.
// clang-format off
constexpr std::string_view kWords[] = {
    // English
    "movie", "movies", "film", "films", "feature film", "feature films", "motion picture",
    "tv movie", "tv film", "made for tv movie", "cinema",
    // German
    "spielfilm", "spielfilme", "kinofilm", "fernsehfilm", "kino",
    // French
    "t\u00e9l\u00e9film", "cin\u00e9ma", "long m\u00e9trage", "long-m\u00e9trage",
    // Spanish, Catalan
    "pel\u00edcula", "pel\u00edculas", "pelicula", "peliculas", "pel\u00b7l\u00edcula", "cine",
    "largometraje", "telefilm",
    // Italian, Portuguese
    "lungometraggio", "film tv", "filme", "filmes", "longa-metragem", "longa metragem",
    // Dutch, Scandinavian, Finnish, Icelandic, Baltic
    "speelfilm", "l\u00e5ngfilm", "spelfilm", "spillefilm", "langfilm", "elokuva", "elokuvat",
    "kvikmynd", "m\u00e4ngufilm", "filma", "filmas", "vaidybinis filmas",
    // Central and Eastern Europe
    "film fabularny", "celove\u010dern\u00ed film", "hran\u00fd film", "j\u00e1t\u00e9kfilm",
    "mozifilm", "igrani film", "celove\u010derni film",
    // Turkish
    "sinema", "sinema filmi", "yerli film", "yabanc\u0131 film",
    // Greek
    "\u03c4\u03b1\u03b9\u03bd\u03af\u03b1", "\u03c4\u03b1\u03b9\u03bd\u03af\u03b5\u03c3",
    "\u03ba\u03b9\u03bd\u03b7\u03bc\u03b1\u03c4\u03bf\u03b3\u03c1\u03ac\u03c6\u03bf\u03c3",
    // Russian, Ukrainian, Bulgarian, Serbian
    "\u043a\u0438\u043d\u043e", "\u0444\u0438\u043b\u044c\u043c", "\u0444\u0438\u043b\u044c\u043c\u044b",
    "\u0445\u0443\u0434\u043e\u0436\u0435\u0441\u0442\u0432\u0435\u043d\u043d\u044b\u0439 \u0444\u0438\u043b\u044c\u043c",
    "\u043a\u0438\u043d\u043e\u0444\u0438\u043b\u044c\u043c", "\u0445/\u0444",
    "\u0444\u0456\u043b\u044c\u043c", "\u043a\u0456\u043d\u043e",
    "\u0445\u0443\u0434\u043e\u0436\u043d\u0456\u0439 \u0444\u0456\u043b\u044c\u043c",
    "\u0444\u0438\u043b\u043c", "\u0438\u0433\u0440\u0430\u043d\u0438 \u0444\u0438\u043b\u043c",
    // Korean, Japanese, Chinese
    "\uc601\ud654", "\u6620\u753b", "\u7535\u5f71", "\u96fb\u5f71",
    // Arabic, Hebrew, Hindi, Thai, Vietnamese
    "\u0641\u064a\u0644\u0645", "\u0623\u0641\u0644\u0627\u0645", "\u05e1\u05e8\u05d8",
    "\u092b\u093c\u093f\u0932\u094d\u092e", "\u0e20\u0e32\u0e1e\u0e22\u0e19\u0e15\u0e23\u0e4c",
    "phim", "phim truy\u1ec7n",
};
// clang-format on

using charset::case_folded;
using charset::folded_at;

// What may stand between a movie word and the genre after it.
bool is_separator(char32_t cp) {
  // clang-format off
  switch (cp) {
    case '/': case '-': case ',': case ':': case ';': case '|': case '(': case '[': case '.':
    case 0xB7: case 0x2013: case 0x2014: case 0x2022:
      return true;
    default:
      return false;
  }
  // clang-format on
}

}  // namespace

MovieWords::MovieWords(const std::vector<std::string>& extra) {
  auto add = [this](std::string_view word) {
    std::u32string f = case_folded(trim(word));
    if (f.empty()) return;
    const auto index = static_cast<unsigned>(words_.size());
    if (f[0] < 128) {
      by_ascii_[f[0]].push_back(index);
    } else {
      others_.push_back(index);
    }
    words_.push_back(Word{std::move(f)});
  };
  for (std::string_view word : kWords) add(word);
  for (const std::string& word : extra) add(word);
}

std::vector<std::string_view> MovieWords::table() { return {std::begin(kWords), std::end(kWords)}; }

bool MovieWords::is_movie(std::string_view category) const {
  const std::string_view text = trim(category);
  if (text.empty()) return false;
  char32_t first = 0;
  folded_at(text, 0, first);
  const std::vector<unsigned>& candidates = first < 128 ? by_ascii_[first] : others_;
  for (const unsigned index : candidates) {
    const std::u32string& word = words_[index].folded;
    size_t at = 0;
    size_t k = 0;
    char32_t cp = 0;
    while (k < word.size() && at < text.size()) {
      at += folded_at(text, at, cp);
      if (cp != word[k]) break;
      ++k;
    }
    if (k < word.size()) continue;
    // The word, then nothing but blanks, or a separator (and the genre).
    const std::string_view rest = trim(text.substr(at));
    if (rest.empty()) return true;
    char32_t next = 0;
    folded_at(rest, 0, next);
    // A separator right after the word, or after a blank ("Movie / Drama",
    // "Movie/Drama"); a letter after a blank begins another name.
    if (is_separator(next)) return true;
  }
  return false;
}

}  // namespace interchange
