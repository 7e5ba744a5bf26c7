#include "form/messages.h"

#include "services/cp932.h"
#include "widgets/application.h"

void ShowFileError(TApplication& application, const char* utf8Text) {
  static const AnsiString kTitle = Sjis("エラー");
  application.MessageBox(Sjis(utf8Text), kTitle, kMbIconExclamation);
}

bool ShowReadFailure(TApplication& application, FileContents::Status status, ReadRefusal refusal) {
  switch (status) {
    case FileContents::Status::Ok:
      return false;
    case FileContents::Status::TooLarge:
      ShowFileError(application, refusal.tooLarge);
      return true;
    case FileContents::Status::Failed:
      break;
  }
  ShowFileError(application, refusal.failed);
  return true;
}
