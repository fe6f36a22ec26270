export interface Rect {
  top: number
  left: number
  right: number
  bottom: number
}

export interface MenuPlacement {
  top: number
  left: number
  width: number
}

export const USER_MENU_WIDTH = 268
export const USER_MENU_ASSUMED_HEIGHT = 610
const GAP_ABOVE_BUTTON = 10
const WINDOW_MARGIN = 12

/**
 * Places the user menu above its button: its bottom 10 px above the button's top, starting
 * 10 px right of the button when the sidebar is collapsed, and kept 12 px inside the window.
 */
export function placeUserMenu(
  button: Rect,
  viewport: { width: number; height: number },
  collapsed: boolean,
  measuredHeight: number | null,
): MenuPlacement {
  const width = Math.min(USER_MENU_WIDTH, viewport.width - 24)
  const height = measuredHeight ?? USER_MENU_ASSUMED_HEIGHT
  const preferredLeft = collapsed ? button.right + GAP_ABOVE_BUTTON : button.left
  const left = Math.max(WINDOW_MARGIN, Math.min(preferredLeft, viewport.width - WINDOW_MARGIN - width))
  const preferredTop = button.top - GAP_ABOVE_BUTTON - height
  const top = Math.max(WINDOW_MARGIN, Math.min(preferredTop, viewport.height - WINDOW_MARGIN - height))
  return { top, left, width }
}
