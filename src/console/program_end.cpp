// Fatal error signals, their messages and the place of the failing step.
#include "console/program_end.h"

#include <cstdio>
#include <string_view>

namespace dsa98 {

namespace {

// The file's own name, without the folders of the build machine, so that a place does not depend
// on where the sources were checked out.
std::string_view BaseName(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// FNV-1a folded to 16 bits: a stable segment number for each source file.
uint16_t SegmentOf(std::string_view fileName) {
  uint32_t hash = 2166136261u;
  for (char c : fileName) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<uint16_t>(hash >> 16 ^ (hash & 0xFFFF));
}

}  // namespace

void FatalError(int16_t code, std::source_location where) {
  uint32_t segment = SegmentOf(BaseName(where.file_name()));
  uint32_t offset = where.line() & 0xFFFF;
  throw FatalErrorSignal{code, segment << 16 | offset};
}

Text FatalMessage(int16_t code) {
  switch (code) {
    case 5: return "引数が許される範囲ではありません(ERR=5)"_sj;
    case 6: return "計算結果がオーバーフローしました(ERR=6)"_sj;
    case 7: return "メモリが足りません(ERR=7)"_sj;
    case 9: return "配列の添字が許される範囲にありません(ERR=9)"_sj;
    case 11: return "0 で除算しました(ERR=11)"_sj;
    case 14: return "文字領域が足りません(ERR=14)"_sj;
    case 53: return "ファイルが見つかりません(ERR=53)"_sj;
    case 57: return "I/O デバイス に異常があります(ERR=57)"_sj;
    case 61: return "ディスクに書き込むスペースがありません(ERR=61)"_sj;
    case 62: return "ファイルの終わりに達しました(ERR=62)"_sj;
    case 67: return "ファイルが多すぎます(ERR=67)"_sj;
    case 70: return "ファイル･ディスクが書き込み禁止です(ERR=70)"_sj;
    case 71: return "ディスクが準備されていません(ERR=71)"_sj;
    case 72: return "ディスクが異常です(ERR=72)"_sj;
    case 75: return "パス名が不適切です(ERR=75)"_sj;
    case 76: return "パス名が見つかりません(ERR=76)"_sj;
    default: return "未定義のエラーが発生しました(ERR=?" "?)"_sj;
  }
}

Text FatalPlaceText(uint32_t place) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(place >> 16), static_cast<unsigned>(place & 0xFFFF));
  return text;
}

}  // namespace dsa98
