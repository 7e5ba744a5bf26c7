#include "form/messages.h"

#include "widgets/application.h"
#include "services/cp932.h"

void ShowFileError(TApplication& application, const char* utf8Text) {
  static const AnsiString kTitle = Sjis("エラー");
  application.MessageBox(Sjis(utf8Text), kTitle, kMbIconExclamation);
}
