/** Where the quick theme pop-over goes: under its button, right-aligned, or above when there is no room. */

export const POPOVER_GAP = 8
export const POPOVER_MARGIN = 12

export interface Box {
  top: number
  left: number
  width: number
  height: number
}

export function popoverPosition(
  button: Box,
  popover: { width: number; height: number },
  viewport: { width: number; height: number },
): { top: number; left: number } {
  const below = button.top + button.height + POPOVER_GAP
  const above = button.top - POPOVER_GAP - popover.height
  let top = below
  if (below + popover.height > viewport.height - POPOVER_MARGIN && above >= POPOVER_MARGIN) top = above
  top = Math.max(POPOVER_MARGIN, Math.min(top, viewport.height - POPOVER_MARGIN - popover.height))
  let left = button.left + button.width - popover.width
  left = Math.max(POPOVER_MARGIN, Math.min(left, viewport.width - POPOVER_MARGIN - popover.width))
  return { top, left }
}
