// Writes one new account book (only if no file is there): under a temporary name in the same
// folder it lays down the schema and the System rows, takes rows in one transaction with the
// journal and syncing off, then builds the indexes and the planner statistics and leaves a
// normal rollback-journal database, which Finish gives the book's name. Errors are thrown as
// std::runtime_error; a writer destroyed before Finish removes its temporary file, and a writer
// killed on the way leaves only that file ("<path>.part-<pid>-<n>"), never a broken book.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace book {

struct CategoryRow {
  long long id = 0;
  std::string_view name;
  std::string_view grade;
};

// Prices and limits in hundredths: the decimal columns have two decimals.
struct GoodsRow {
  long long id = 0;
  long long sortId = 0;
  std::string_view code;
  std::string_view name;
  std::string_view spec;
  std::string_view unit;
  long long inPriceCents = 0;
  long long outPriceCents = 0;
  std::optional<long long> lowerStockCents;
  std::optional<long long> upperStockCents;
};

class BookWriter {
 public:
  explicit BookWriter(const std::string& path);
  ~BookWriter();
  BookWriter(const BookWriter&) = delete;
  BookWriter& operator=(const BookWriter&) = delete;

  void AddCategory(const CategoryRow& row);
  void AddGoods(const GoodsRow& row);
  void AddPurview(long long operatorId, long long right);

  // Builds the indexes, commits and closes the file.
  void Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Creates the book at `path`, lets `fill` add its rows and finishes it. False with `error` set
// (when given) on any failure, and then no file is left at `path`.
bool WriteBook(const std::string& path, const std::function<void(BookWriter&)>& fill,
               std::string* error);

}  // namespace book
