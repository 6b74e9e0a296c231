/*
 * Builds the English notes for the end of a run and returns them as strings without a line end;
 * printing is left to the caller. File names come in as Shift-JIS, so each goes through
 * Utf8FromSjis before PrintableText, while the folder goes through ShownPath first.
 */
#include "app/ending_note.h"

#include "host/output_files.h"
#include "runtime/host_error.h"
#include "runtime/program_end.h"

namespace dsa98 {

namespace {

// The codes a failed file operation raises: their note names the file.
bool IsFileCode(FatalCode code) {
  switch (code) {
    case FatalCode::FileNotFound:
    case FatalCode::DeviceFault:
    case FatalCode::DiskFull:
    case FatalCode::EndOfFile:
    case FatalCode::TooManyFiles:
    case FatalCode::WriteProtected:
    case FatalCode::DiskNotReady:
    case FatalCode::MediaError:
    case FatalCode::BadPath:
    case FatalCode::PathNotFound: return true;
    // A code added to FatalCode lands here, and its note gives an address until it is listed
    // above.
    default: return false;
  }
}

}  // namespace

std::string FatalEndingNote(FatalCode code, uint32_t place, const Text& lastFileName,
                            const std::filesystem::path& workdir) {
  std::string note = "dsa98: error " + std::to_string(CodeNumber(code)) + " (" + FatalMeaning(code) + ")";
  // A file's failure is told by name and folder, so `place` goes unused in this branch.
  if (IsFileCode(code)) {
    note += ": ";
    // With an empty name the note still gives the folder: "dsa98: error 53 (file not found): in
    // /home/me/demo".
    if (!lastFileName.empty()) note += PrintableText(Utf8FromSjis(lastFileName)) + " ";
    return note + "in " + PrintableText(ShownPath(workdir));
  }
  return note + " at address " + FatalPlaceText(place);
}

std::string RejectedCorrectionFileNote(const Text& calFileName, const std::filesystem::path& workdir) {
  return "dsa98: " + PrintableText(Utf8FromSjis(calFileName)) + " in " + PrintableText(ShownPath(workdir)) +
         " was rejected: a value in it is missing, zero or too large";
}

std::string SavedTraceNote(const Text& traceFileName, const std::filesystem::path& workdir) {
  return "dsa98: saved " + PrintableText(Utf8FromSjis(traceFileName)) + " in " + PrintableText(ShownPath(workdir));
}

std::string BreakNote(const Text& saved) {
  const std::string note = "dsa98: stopped by the break (Ctrl+C or the window closed)";
  // The default argument, an empty Text, ends here.
  if (saved.empty()) return note + "; nothing was saved";
  return note + " after " + PrintableText(Utf8FromSjis(saved)) + " was saved";
}

}  // namespace dsa98
