// One clerk of the several-clerks test, working on a shared book in a tight loop through the data
// layer, as the module and the host do:
//  - stores the stock limits of one of three goods as the stock-limit dialog stores them
//    (BeginTrans, open the row, PutCollect both limits, Update, Close, CommitTrans), the upper
//    limit always 1000 above the lower;
//  - adds one to a counter (the purchase price of goods 10) in a transaction: read, add, Update;
//  - renames a category as the host does (an UPDATE of [Sort] on its own);
//  - reads a pair of limits back and checks that it is whole.
// Prints "stores=<n>" on success; any error or a mixed pair ends it with a message and exit 1.
//   ado_clerk <connection string> <clerk number> <rounds>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ado/ado.h"
#include "platform/com/decimal.h"

namespace {

_RecordsetPtr Open(_RecordsetPtr& r, const _ConnectionPtr& c, const std::string& sql) {
  r->Open(sql.c_str(), c.GetInterfacePtr(), adOpenStatic, adLockOptimistic, adCmdText);
  return r;
}

long long Whole(const _variant_t& v) {
  DECIMAL d = v;
  com::RescaleDecimal(d, 0);
  const long long m = static_cast<long long>(com::MagnitudeOf(d));
  return d.sign ? -m : m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ado_clerk <connection string> <clerk number> <rounds>\n");
    return 2;
  }
  const int clerk = std::atoi(argv[2]), rounds = std::atoi(argv[3]);
  int round = 0;
  try {
    _ConnectionPtr connection;
    connection.CreateInstance("ADODB.Connection");
    connection->Open(argv[1], "", "", -1);
    _RecordsetPtr r;
    r.CreateInstance("ADODB.Recordset");
    for (; round < rounds; ++round) {
      const int goods = 1 + round % 3;
      const long long lower = clerk * 100000LL + round;
      connection->BeginTrans();
      Open(r, connection, "SELECT * FROM Goods WHERE nID_Gd=" + std::to_string(goods));
      r->PutCollect("deLowerStock_Gd", std::to_string(lower).c_str());
      r->PutCollect("deUpperStock_Gd", std::to_string(lower + 1000).c_str());
      r->Update();
      r->Close();
      connection->CommitTrans();

      connection->BeginTrans();
      Open(r, connection, "SELECT * FROM Goods WHERE nID_Gd=10");
      r->PutCollect("deInPrice_Gd", _variant_t(Whole(r->GetCollect("deInPrice_Gd")) + 1));
      r->Update();
      r->Close();
      connection->CommitTrans();

      Open(r, connection,
           "UPDATE [Sort] SET sName_Sort='clerk" + std::to_string(clerk) + "-" + std::to_string(round) +
               "' WHERE nID_Sort=" + std::to_string(2 + round % 3));

      Open(r, connection, "SELECT * FROM Goods WHERE nID_Gd=" + std::to_string(1 + (round + 1) % 3));
      const _variant_t low = r->GetCollect("deLowerStock_Gd"), high = r->GetCollect("deUpperStock_Gd");
      if (low.IsNull() || high.IsNull() || Whole(high) - Whole(low) != 1000) {
        std::fprintf(stderr, "ado_clerk %d: a mixed pair of limits\n", clerk);
        return 1;
      }
      r->Close();
    }
  } catch (const _com_error& e) {
    std::fprintf(stderr, "ado_clerk %d, round %d: 0x%08X %s\n", clerk, round, static_cast<unsigned>(e.Error()),
                 e.Description().Utf8().c_str());
    return 1;
  }
  std::printf("stores=%d\n", rounds);
  return 0;
}
