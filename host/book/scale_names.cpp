/*
 * Joins words drawn from fixed tables into Chinese sample names and specifications, appending them
 * to the caller's string. Each draw advances the caller's SeededRandom, so the order of calls, and
 * the number of draws each one makes, decides every later text. The tables count as well: adding,
 * removing or moving an entry changes the texts that a given seed produces.
 */
#include "host/book/scale_names.h"

#include <charconv>

namespace book {
namespace {

constexpr std::string_view kCategoryModifiers[] = {
    "精品", "常用", "进口", "国产", "特价", "批发", "零售", "季节",
    "新品", "综合", "专用", "工业", "家用", "商用", "礼品", "散装"};
constexpr std::string_view kCategoryWords[] = {
    "食品", "饮料", "酒水", "粮油", "调味", "日化", "家居", "厨具", "五金", "建材", "电工",
    "照明", "文具", "办公", "电器", "数码", "通讯", "服装", "鞋帽", "箱包", "母婴", "玩具",
    "体育", "户外", "汽配", "医疗", "保健", "宠物", "园艺", "农资", "化工", "包装"};
constexpr std::string_view kCategorySuffixes[] = {"类", "用品", "系列", "制品", "配件", ""};

constexpr std::string_view kGoodsAdjectives[] = {
    "加厚", "精装", "特级", "优质", "经济型", "豪华", "迷你", "大号", "小号", "便携",
    "耐用", "环保", "高档", "普通", "多功能", "防水", "防滑", "透明", "彩色", "原味"};
constexpr std::string_view kGoodsMaterials[] = {
    "不锈钢", "塑料", "陶瓷", "玻璃", "纯棉", "实木", "竹制", "铝合金",
    "硅胶", "皮革", "尼龙", "纸质", "铜制", "橡胶", "碳纤维", ""};
constexpr std::string_view kGoodsNouns[] = {
    "保温杯", "水壶", "餐盒", "毛巾", "拖鞋", "衣架", "收纳箱", "垃圾桶", "花瓶", "砧板",
    "锅铲", "汤勺", "筷子", "饭碗", "茶杯", "台灯", "插座", "开关", "灯泡", "胶带",
    "剪刀", "订书机", "计算器", "书包", "雨伞", "手套", "口罩", "袜子", "帽子", "围巾",
    "枕头", "床单", "被套", "窗帘", "地垫", "脸盆", "水桶", "拖把", "扫帚", "抹布",
    "牙刷", "梳子", "镜子", "钥匙扣", "挂钩", "合页", "锁具", "水管", "龙头", "阀门",
    "轴承", "齿轮", "弹簧", "链条", "电池", "充电器", "耳机", "音箱", "风扇", "插线板"};

constexpr std::string_view kSizes[] = {"小号", "中号", "大号", "特大号"};
constexpr std::string_view kColours[] = {"红色", "蓝色", "黑色", "白色", "灰色", "绿色"};
constexpr int kVolumes[] = {100, 250, 330, 500, 750, 1000};
constexpr std::string_view kUnits[] = {"个", "箱", "瓶", "千克", "米", "包", "台", "件", "套",
                                       "只", "把", "盒", "袋", "双", "卷", "支", "条", "张"};

// A 64-bit value needs at most a sign and 19 digits, so 24 bytes cannot run out and the error code
// of to_chars needs no test. to_chars writes no terminating zero, hence the append by length.
void AppendNumber(long long value, std::string& out) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace

// With 16, 32 and 6 entries there are at most 3072 different names, so larger counts must repeat
// some; nothing here filters duplicates.
void AppendCategoryName(SeededRandom& random, std::string& out) {
  out += random.Pick(kCategoryModifiers);
  out += random.Pick(kCategoryWords);
  out += random.Pick(kCategorySuffixes);
}

void AppendGoodsName(SeededRandom& random, std::string& out) {
  out += random.Pick(kGoodsAdjectives);
  out += random.Pick(kGoodsMaterials);
  out += random.Pick(kGoodsNouns);
}

// The first draw picks the form and one or two more fill it in. Each draw is its own statement,
// which fixes their order.
void AppendSpec(SeededRandom& random, std::string& out) {
  switch (random.Between(0, 6)) {
    case 0:
      AppendNumber(random.Pick(kVolumes), out);
      out += "毫升";
      break;
    case 1:
      // Steps of 50 from 50 to 2000: a draw of 7 gives "350克".
      AppendNumber(random.Between(1, 40) * 50, out);
      out += "克";
      break;
    case 2:
      AppendNumber(random.Between(1, 60) * 5, out);
      out += "×";
      AppendNumber(random.Between(1, 60) * 5, out);
      out += "毫米";
      break;
    case 3:
      out += "M";
      AppendNumber(random.Between(2, 12), out);
      out += "×";
      AppendNumber(random.Between(1, 20) * 5, out);
      break;
    case 4:
      out += random.Pick(kSizes);
      break;
    case 5:
      out += random.Pick(kColours);
      out += " ";
      AppendNumber(random.Between(1, 24), out);
      out += "只装";
      break;
    // Reached only by 6. The first digit starts at 1, so lengths run from "1.0米" to "9.9米".
    default:
      AppendNumber(random.Between(1, 9), out);
      out += ".";
      AppendNumber(random.Between(0, 9), out);
      out += "米";
      break;
  }
}

// The view points into a constant table, so it stays valid for the whole run.
std::string_view PickUnit(SeededRandom& random) { return random.Pick(kUnits); }

}  // namespace book
