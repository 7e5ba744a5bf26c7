#pragma once

// The one stand-in for the people in front of the dialogs: file dialogs answered from a script
// and message boxes recorded, for tests, fuzzers and benchmarks alike.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "widgets/application.h"
#include "widgets/dialogs.h"

// Answers file dialogs from a queue, first queued first, and records what each one asked.
class ScriptedDialogs : public FileDialogRunner {
 public:
  std::optional<AnsiString> Run(const FileDialogRequest& request) override;

  // The next dialog in the queue chooses `path`, or is cancelled.
  void Answer(const AnsiString& path) { answers.emplace_back(path); }
  void Cancel() { answers.emplace_back(std::nullopt); }

  std::deque<std::optional<AnsiString>> answers;
  // What every dialog gets once the queue is empty: cancel, unless a path is set.
  std::optional<AnsiString> otherwise;

  int runs = 0;
  std::vector<FileDialogRequest> requests;
  // Off for a fuzzer or a benchmark that runs dialogs without end.
  bool recordRequests = true;
};

struct ShownBox {
  AnsiString text;
  AnsiString caption;
  unsigned flags = 0;

  bool operator==(const ShownBox&) const = default;
};

// Answers every message box with OK and records it.
class RecordingMessageBoxes : public MessageBoxRunner {
 public:
  int Show(const AnsiString& text, const AnsiString& caption, unsigned flags) override;

  std::vector<ShownBox> shown;
};
