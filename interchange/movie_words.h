// Which <category> of a programme names a movie. A category is a movie's
// when its text, case-folded and trimmed, is one of the movie words (in the
// languages the listings services write), either alone ("Movie", "Spielfilm",
// "Кино") or followed by a separator and a genre ("Movie / Drama",
// "Film - Comedy", "Spielfilm, Thriller"); a word that only begins the name
// of another kind of programme ("Film review", "Filmmagazin", "Moviestar
// Magazin") does not count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace interchange {

class MovieWords {
 public:
  // The table, with `extra` words (import --category WORD) added to it.
  explicit MovieWords(const std::vector<std::string>& extra = {});

  bool is_movie(std::string_view category) const;

  // The words of the table, as written in it (for the documentation's test).
  static std::vector<std::string_view> table();

 private:
  struct Word {
    std::u32string folded;
  };
  std::vector<Word> words_;
  // The words by their first folded character: the ASCII ones by the letter,
  // the others all together (few, and met seldom).
  std::vector<unsigned> by_ascii_[128];
  std::vector<unsigned> others_;
};

}  // namespace interchange
