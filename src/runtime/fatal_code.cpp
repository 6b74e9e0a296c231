// The messages of the fatal error report.
#include "runtime/fatal_code.h"

#include "runtime/sjis_literal.h"

namespace dsa98 {

// The number in each text repeats the enum value by hand, so the two must be changed together.
// With no default label, a compiler that checks switches over enums can point out a code added
// without a case.
Text FatalMessage(FatalCode code) {
  switch (code) {
    case FatalCode::BadArgument: return "引数が許される範囲ではありません(ERR=5)"_sj;
    case FatalCode::Overflow: return "計算結果がオーバーフローしました(ERR=6)"_sj;
    case FatalCode::OutOfMemory: return "メモリが足りません(ERR=7)"_sj;
    case FatalCode::BadIndex: return "配列の添字が許される範囲にありません(ERR=9)"_sj;
    case FatalCode::DivisionByZero: return "0 で除算しました(ERR=11)"_sj;
    case FatalCode::OutOfTextSpace: return "文字領域が足りません(ERR=14)"_sj;
    case FatalCode::FileNotFound: return "ファイルが見つかりません(ERR=53)"_sj;
    case FatalCode::DeviceFault: return "I/O デバイス に異常があります(ERR=57)"_sj;
    case FatalCode::DiskFull: return "ディスクに書き込むスペースがありません(ERR=61)"_sj;
    case FatalCode::EndOfFile: return "ファイルの終わりに達しました(ERR=62)"_sj;
    case FatalCode::TooManyFiles: return "ファイルが多すぎます(ERR=67)"_sj;
    case FatalCode::WriteProtected: return "ファイル･ディスクが書き込み禁止です(ERR=70)"_sj;
    case FatalCode::DiskNotReady: return "ディスクが準備されていません(ERR=71)"_sj;
    case FatalCode::MediaError: return "ディスクが異常です(ERR=72)"_sj;
    case FatalCode::BadPath: return "パス名が不適切です(ERR=75)"_sj;
    case FatalCode::PathNotFound: return "パス名が見つかりません(ERR=76)"_sj;
    // These have no text of their own and break out to the shared one below, where a value that
    // matches no enumerator ends up too.
    case FatalCode::InternalFault:
    case FatalCode::BadChannel:
    case FatalCode::BadFileMode:
    case FatalCode::ChannelOpen: break;
  }
  return "未定義のエラーが発生しました(ERR=?" "?)"_sj;
}

// Unlike FatalMessage, this has words for every enumerator: BadChannel is named here though the
// screen report calls it undefined. The results are string literals, which the caller may keep and
// must not free.
const char* FatalMeaning(FatalCode code) {
  switch (code) {
    case FatalCode::InternalFault: return "internal fault";
    case FatalCode::BadArgument: return "argument out of range";
    case FatalCode::Overflow: return "overflow";
    case FatalCode::OutOfMemory: return "out of memory";
    case FatalCode::BadIndex: return "index out of range";
    case FatalCode::DivisionByZero: return "division by zero";
    case FatalCode::OutOfTextSpace: return "out of text space";
    case FatalCode::BadChannel: return "bad file channel";
    case FatalCode::FileNotFound: return "file not found";
    case FatalCode::BadFileMode: return "bad file mode";
    case FatalCode::ChannelOpen: return "file channel already open";
    case FatalCode::DeviceFault: return "device error";
    case FatalCode::DiskFull: return "disk full";
    case FatalCode::EndOfFile: return "end of file";
    case FatalCode::TooManyFiles: return "too many files";
    case FatalCode::WriteProtected: return "write-protected";
    case FatalCode::DiskNotReady: return "disk not ready";
    case FatalCode::MediaError: return "disk media error";
    case FatalCode::BadPath: return "cannot be opened as asked";
    case FatalCode::PathNotFound: return "path not found";
  }
  // Reached only by a number cast to FatalCode that is none of its enumerators, such as 8.
  return "undefined error";
}

}  // namespace dsa98
