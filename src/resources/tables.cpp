/*
 * Fixed display names in code page 932, each converted with Sjis during static initialisation.
 */
#include "resources/tables.h"

#include "services/cp932.h"

// Grouped by category, five entries under each heading, in the same order as the category buttons;
// "" fills rows with no item.
const std::array<AnsiString, kCategoryCount * kRowsPerCategory> ItemNames = {
    // 本
    Sjis("月夜の詩集"), Sjis("月夜の小説"), Sjis("パズルブック"), Sjis("流行語辞典"),
    Sjis("風景写真集"),
    // ｵﾙｺﾞｰﾙ
    Sjis("木彫りのオルゴール"), Sjis("硝子のオルゴール"), "", "", "",
    // ｱｲﾃﾑ
    Sjis("革の小銭入れ"), Sjis("木でできた人形"), Sjis("手編みのマフラー"), Sjis("小さな鉢植え"), "",
    // ｱｸｾｻﾘ
    Sjis("銀の髪飾り"), Sjis("銀の腕輪"), Sjis("金の髪飾り"), Sjis("金の腕輪"), "",
    // 薬
    Sjis("喉の薬"), Sjis("胃の薬"), Sjis("熱の薬"), "", "",
    // ｲﾌｸ
    Sjis("白い帽子"), Sjis("赤い手袋"), Sjis("青い靴下"), Sjis("黒い上着"), "",
    // その他
    Sjis("四つ葉の栞"), Sjis("古い鍵"), "", "", ""};

// Index 0 is 日, followed by 月 through 土.
const std::array<AnsiString, 7> WeekdayNames = {Sjis("日"), Sjis("月"), Sjis("火"), Sjis("水"),
                                                Sjis("木"), Sjis("金"), Sjis("土")};
