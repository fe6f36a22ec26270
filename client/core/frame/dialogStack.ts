// The open modal dialogs, oldest first: the newest one is drawn on top and keeps the focus,
// whatever order the dialogs' elements have in the page.

const stack: symbol[] = []
let opened = 0

/** Enters a dialog; the answer is its layer, higher than every dialog open before it. */
export function enterDialogStack(entry: symbol): number {
  leaveDialogStack(entry)
  stack.push(entry)
  return ++opened
}

export function leaveDialogStack(entry: symbol): void {
  const index = stack.indexOf(entry)
  if (index >= 0) stack.splice(index, 1)
  if (stack.length === 0) opened = 0
}

export function isTopDialog(entry: symbol): boolean {
  return stack[stack.length - 1] === entry
}
