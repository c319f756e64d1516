#include "host/category_editor.h"

#include "host/host_database.h"

namespace host {
namespace {

// The grade code of a category; false when there is no such category.
bool GradeOf(long id, CString& grade) {
  CString sql;
  sql.Format("SELECT sGrade_Sort FROM [Sort] WHERE nID_Sort=%d", static_cast<int>(id));
  KVSet()->Open(sql.GetString(), KVCtn().GetInterfacePtr(), adOpenStatic, adLockOptimistic, adCmdText);
  const bool found = !KVSet()->IsEOF();
  if (found) grade = static_cast<const char*>(static_cast<_bstr_t>(KVSet()->GetCollect("sGrade_Sort")));
  KVSet()->Close();
  return found;
}

// "<code>" selects the branch of a code: the code itself and every code that begins with it.
CString BranchCondition(const CString& grade) {
  // An empty code gives a zero-length prefix that matches every row, which is why DeleteCategory
  // refuses one.
  CString condition;
  condition.Format("substr(sGrade_Sort, 1, %d)=%s", grade.GetLength(), Quoted(grade).GetString());
  return condition;
}

// AddCategory's work inside its transaction; -1 when there is nothing to add.
long AddUnderLock(long parentId, const CString& name, NewCategory& added) {
  CString parent;
  if (!GradeOf(parentId, parent)) return -1;
  CString sql;
  sql.Format(
      "SELECT COALESCE(MAX(CAST(substr(sGrade_Sort, %d) AS INTEGER)), 0) FROM [Sort] "
      "WHERE length(sGrade_Sort)=%d AND %s",
      parent.GetLength() + 1, parent.GetLength() + 2, BranchCondition(parent).GetString());
  const long next = QueryNumber(sql, 0) + 1;
  if (next > 99) return -1;
  CString grade;
  grade.Format("%s%02d", parent.GetString(), static_cast<int>(next));
  sql.Format("INSERT INTO [Sort](sName_Sort, sGrade_Sort) VALUES (%s, %s)", Quoted(name).GetString(),
             Quoted(grade).GetString());
  Run(sql);
  sql.Format("SELECT nID_Sort FROM [Sort] WHERE sGrade_Sort=%s", Quoted(grade).GetString());
  added.id = QueryNumber(sql);
  added.grade = grade;
  return added.id;
}

}  // namespace

long AddCategory(long parentId, const CString& name, NewCategory& added) {
  return DatabaseCall([&]() -> long {
    // The largest code is read and the next one written in one transaction under the write lock,
    // so that two hosts adding under the same parent never take the same code.
    KVCtn()->BeginTrans();
    const long id = AddUnderLock(parentId, name, added);
    if (id < 0) {
      KVCtn()->RollbackTrans();
      return -1;
    }
    KVCtn()->CommitTrans();
    return id;
  });
}

// The grade code stays as it is, so the category keeps its place and its branch.
void RenameCategory(long id, const CString& name) {
  DatabaseCall([&] {
    CString sql;
    sql.Format("UPDATE [Sort] SET sName_Sort=%s WHERE nID_Sort=%d", Quoted(name).GetString(), static_cast<int>(id));
    Run(sql);
  });
}

bool DeleteCategory(long id) {
  return DatabaseCall([&] {
    CString grade;
    if (!GradeOf(id, grade) || grade.IsEmpty()) return false;
    CString sql;
    // Goods anywhere in the branch block the deletion, not only those directly in this category.
    sql.Format("SELECT COUNT(*) FROM Goods WHERE nSortID_Gd IN (SELECT nID_Sort FROM [Sort] WHERE %s)",
               BranchCondition(grade).GetString());
    if (QueryNumber(sql, 0) > 0) return false;
    KVCtn()->BeginTrans();
    sql.Format("DELETE FROM [Sort] WHERE %s", BranchCondition(grade).GetString());
    Run(sql);
    KVCtn()->CommitTrans();
    return true;
  });
}

}  // namespace host
