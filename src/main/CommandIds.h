/** @file CommandIds.h
 *  The ids of the main window's menus and commands. Features and tests find a command by its id,
 *  never by the caption a person reads, so a caption may change without breaking what uses it. */
#pragma once

namespace CommandId {

// The menus of the menu bar.
inline constexpr char MenuFile[] = "Zor.Menu.File";
// The menu ids name the menu bar's items, not the menus themselves. CommandRegistry::menu looks
// such an id up as an action and returns that action's menu, or null when the item has none.
inline constexpr char MenuEdit[] = "Zor.Menu.Edit";
inline constexpr char MenuSearch[] = "Zor.Menu.Search";
inline constexpr char MenuView[] = "Zor.Menu.View";
inline constexpr char MenuWindow[] = "Zor.Menu.Window";
inline constexpr char MenuHelp[] = "Zor.Menu.Help";
/// The menu bar's own item that opens the maker's page.
inline constexpr char MakerPage[] = "Zor.MakerPage";

// Commands take the form "Zor.<menu>.<name>", grouped by the menu that shows them. Every string
// must stay distinct: CommandRegistry::add keeps one action per id, so a second registration under
// the same string replaces the first. As inline constexpr arrays, each id is a single object in
// every file that includes this header.
inline constexpr char New[] = "Zor.File.New";
inline constexpr char Open[] = "Zor.File.Open";
inline constexpr char Close[] = "Zor.File.Close";
inline constexpr char CloseAll[] = "Zor.File.CloseAll";
inline constexpr char Save[] = "Zor.File.Save";
inline constexpr char SaveAs[] = "Zor.File.SaveAs";
inline constexpr char Print[] = "Zor.File.Print";
inline constexpr char Associate[] = "Zor.File.Associate";
inline constexpr char Unassociate[] = "Zor.File.Unassociate";
inline constexpr char ReopenLast[] = "Zor.File.ReopenLast";
// The registry matches the string, not the constant's name. RecentFiles is registered and found as
// "Zor.File.Recent", so renaming the constant breaks nothing, while changing the text breaks every
// lookup that uses the old string.
inline constexpr char RecentFiles[] = "Zor.File.Recent";
inline constexpr char Exit[] = "Zor.File.Exit";

inline constexpr char Undo[] = "Zor.Edit.Undo";
inline constexpr char Redo[] = "Zor.Edit.Redo";
inline constexpr char Cut[] = "Zor.Edit.Cut";
inline constexpr char Copy[] = "Zor.Edit.Copy";
inline constexpr char Paste[] = "Zor.Edit.Paste";
inline constexpr char SelectAll[] = "Zor.Edit.SelectAll";
inline constexpr char ScriptSettings[] = "Zor.Edit.ScriptSettings";
inline constexpr char DateTime[] = "Zor.Edit.DateTime";

inline constexpr char Find[] = "Zor.Search.Find";
inline constexpr char Replace[] = "Zor.Search.Replace";
inline constexpr char FindNext[] = "Zor.Search.FindNext";
inline constexpr char FindPrevious[] = "Zor.Search.FindPrevious";
inline constexpr char GoTo[] = "Zor.Search.GoTo";
inline constexpr char JumpToLabel[] = "Zor.Search.JumpToLabel";
inline constexpr char GoToLabel[] = "Zor.Search.GoToLabel";
inline constexpr char FilterLabels[] = "Zor.Search.FilterLabels";
inline constexpr char JumpBack[] = "Zor.Search.JumpBack";
inline constexpr char FindReferences[] = "Zor.Search.FindReferences";
inline constexpr char RenameLabel[] = "Zor.Search.RenameLabel";
inline constexpr char NextResult[] = "Zor.Search.NextResult";
inline constexpr char PreviousResult[] = "Zor.Search.PreviousResult";
// The problem commands and the folder check share the Search prefix with find in files, the menu
// the folder check item joins.
inline constexpr char ProblemList[] = "Zor.Search.ProblemList";
inline constexpr char NextProblem[] = "Zor.Search.NextProblem";
inline constexpr char PreviousProblem[] = "Zor.Search.PreviousProblem";
inline constexpr char CheckFolder[] = "Zor.Search.CheckFolder";
inline constexpr char FindInFiles[] = "Zor.Search.FindInFiles";

inline constexpr char SmallChars[] = "Zor.View.SmallChars";
inline constexpr char LargeChars[] = "Zor.View.LargeChars";
inline constexpr char ConversationMap[] = "Zor.View.ConversationMap";

inline constexpr char TileHorizontally[] = "Zor.Window.TileHorizontally";
inline constexpr char TileVertically[] = "Zor.Window.TileVertically";
inline constexpr char ArrangeIcons[] = "Zor.Window.ArrangeIcons";
inline constexpr char Cascade[] = "Zor.Window.Cascade";
inline constexpr char WindowList[] = "Zor.Window.List";

inline constexpr char UserGuide[] = "Zor.Help.UserGuide";
inline constexpr char About[] = "Zor.Help.About";

// The toolbar's buttons; their keys (ButtonClick) stay the toolbar's own.
inline constexpr char ToolNew[] = "Zor.Tool.New";
// Toolbar ids sit under "Zor.Tool.", apart from the menu commands they mirror. A button and its
// menu item, such as ToolSave and Save, are two registrations and are found separately.
// ConversationTools::previewAt, for one, triggers the button registered as ToolPreview.
inline constexpr char ToolOpen[] = "Zor.Tool.Open";
inline constexpr char ToolSave[] = "Zor.Tool.Save";
inline constexpr char ToolCut[] = "Zor.Tool.Cut";
inline constexpr char ToolCopy[] = "Zor.Tool.Copy";
inline constexpr char ToolPaste[] = "Zor.Tool.Paste";
inline constexpr char ToolSelectAll[] = "Zor.Tool.SelectAll";
inline constexpr char ToolClear[] = "Zor.Tool.Clear";
inline constexpr char ToolDateTime[] = "Zor.Tool.DateTime";
inline constexpr char ToolPreview[] = "Zor.Tool.Preview";
inline constexpr char ToolConversationMap[] = "Zor.Tool.ConversationMap";

} // namespace CommandId
