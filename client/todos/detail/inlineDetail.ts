/**
 * When a click into the workspace around an inline detail counts as a plain click into blank
 * space, which closes the detail. Pure apart from reading the elements it is given.
 */

/** Elements whose clicks do something of their own. */
export const INTERACTIVE_SELECTOR = [
  'a[href]',
  'button',
  'input',
  'textarea',
  'select',
  'label',
  'summary',
  'dialog',
  '[contenteditable]:not([contenteditable="false"])',
  '[role="button"]',
  '[role="link"]',
  '[role="checkbox"]',
  '[role="menu"]',
  '[role="menuitem"]',
  '[role="listbox"]',
  '[role="option"]',
  '[role="tab"]',
  '[role="dialog"]',
  '[role="gridcell"]',
  '[data-calendar-day]',
  '[data-todo-id]',
  '[data-inline-detail]',
].join(', ')

/** The day columns of the week board: a close there waits for a possible double-click. */
export const WEEK_COLUMN_SELECTOR = '[data-week-column]'
export const WEEK_COLUMN_DELAY_MS = 240
export const MAX_CLICK_MOVEMENT_PX = 4

export interface Press {
  target: Element
  x: number
  y: number
  button: number
}

export interface ClickFacts {
  target: Element
  x: number
  y: number
  /** The click's `detail`: 1 for a single click. */
  detail: number
  selectedText: string
  /** The detail is busy or shows an alert. */
  busy: boolean
  dialogOpen: boolean
}

/** Whether the press and the click that ended it make a plain click into blank space. */
export function isBlankClick(press: Press | null, click: ClickFacts): boolean {
  if (!press || press.button !== 0 || press.target !== click.target) return false
  if (click.detail !== 1) return false
  if (Math.hypot(click.x - press.x, click.y - press.y) > MAX_CLICK_MOVEMENT_PX) return false
  if (click.selectedText.trim()) return false
  if (click.busy || click.dialogOpen) return false
  return !click.target.closest(INTERACTIVE_SELECTOR)
}

/** The delay before closing after a blank click on `target`. */
export function closeDelay(target: Element): number {
  return target.closest(WEEK_COLUMN_SELECTOR) ? WEEK_COLUMN_DELAY_MS : 0
}

/** The scroll that brings a frame's top between 20 pixels and the window height − 240 pixels. */
export function scrollCorrection(top: number, windowHeight: number): number {
  const lowest = Math.max(20, windowHeight - 240)
  if (top < 20) return top - 20
  if (top > lowest) return top - lowest
  return 0
}
