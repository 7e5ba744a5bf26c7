#pragma once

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
