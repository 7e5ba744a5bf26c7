#pragma once

#include "services/files.h"

// What the file commands tell the user when they stop. Texts are UTF-8 here; ShowFileError
// converts and shows one through `application` under the error title with the exclamation icon.
inline constexpr const char* kCannotOpen = "ファイルが開けません";
inline constexpr const char* kCannotWrite = "ファイルに書き込めません";
inline constexpr const char* kNoSaveData = "データの入ったセーブファイルではありません";
inline constexpr const char* kNotSaveFile = "セーブファイルではありません";
inline constexpr const char* kNotFlagFile = "フラグファイルではありません";
// Every file is copied aside before it is changed; without the copy nothing is changed.
inline constexpr const char* kCannotBackUp = "バックアップを作成できません";
// Another program wrote or replaced the file after the command read it: its result stays.
inline constexpr const char* kChangedMeanwhile =
    "ファイルが他のプログラムで変更されたため書き込みませんでした";

class TApplication;
void ShowFileError(TApplication& application, const char* utf8Text);

// What a command says when the bytes of the file it chose did not come whole: a file far larger
// than any game file is not the kind it wants; any other failure has a message of its own.
struct ReadRefusal {
  const char* tooLarge;
  const char* failed;
};
inline constexpr ReadRefusal kOpenRefusal{kNoSaveData, kCannotOpen};
inline constexpr ReadRefusal kSaveAsRefusal{kNotSaveFile, kCannotOpen};
// The flag file's size has been found before it is read: a read that fails then is a write
// that cannot be made.
inline constexpr ReadRefusal kFlagRewriteRefusal{kNotFlagFile, kCannotWrite};

// Shows the command's message for a read that did not succeed; false, and nothing shown, when
// it did.
bool ShowReadFailure(TApplication& application, FileContents::Status status, ReadRefusal refusal);

// The message of a replacement that did not happen.
inline const char* ReplaceFailureMessage(ReplaceResult result) {
  switch (result) {
    case ReplaceResult::ChangedMeanwhile:
      return kChangedMeanwhile;
    case ReplaceResult::NotKept:
      return kCannotBackUp;
    case ReplaceResult::Replaced:
    case ReplaceResult::Failed:
      break;
  }
  return kCannotWrite;
}
