/** Where the detail panel's popovers and its "more" menu open, from the trigger's box. */

export interface TriggerBox {
  top: number
  bottom: number
  left: number
  right: number
}

export interface Viewport {
  width: number
  height: number
}

export interface Placement {
  top?: number
  bottom?: number
  left: number
  width: number
  maxHeight: number
}

const EDGE = 16

/** The popover: 248 px (304 wide), below unless the room above is larger and below < 320. */
export function popoverPlacement(
  trigger: TriggerBox,
  view: Viewport,
  wide = false,
  alignEnd = false,
): Placement {
  const width = Math.min(wide ? 304 : 248, view.width - 32)
  const below = view.height - trigger.bottom - EDGE
  const above = trigger.top - EDGE
  const openBelow = below >= 320 || below >= above
  const room = openBelow ? below : above
  const maxHeight = Math.max(80, Math.min(580, room))
  let left = alignEnd ? trigger.right - width : trigger.left
  left = Math.max(EDGE, Math.min(left, view.width - EDGE - width))
  return openBelow
    ? { top: trigger.bottom + 4, left, width, maxHeight }
    : { bottom: view.height - trigger.top + 4, left, width, maxHeight }
}

/** The "more" menu: at most 260 px wide, below with ≥ 260 px or more room below, 5 px away. */
export function menuPlacement(trigger: TriggerBox, view: Viewport): Placement {
  const width = Math.min(260, view.width - 32)
  const below = view.height - trigger.bottom - EDGE
  const above = trigger.top - EDGE
  const openBelow = below >= 260 || below >= above
  const maxHeight = Math.max(80, Math.min(420, openBelow ? below : above))
  const left = Math.max(EDGE, Math.min(trigger.right - width, view.width - EDGE - width))
  return openBelow
    ? { top: trigger.bottom + 5, left, width, maxHeight }
    : { bottom: view.height - trigger.top + 5, left, width, maxHeight }
}

/** The postpone menu: at most 224 px wide, under its button unless < 260 px are below and more above. */
export function postponePlacement(trigger: TriggerBox, view: Viewport): Placement {
  const width = Math.min(224, view.width - 32)
  const below = view.height - trigger.bottom - EDGE
  const above = trigger.top - EDGE
  const openBelow = below >= 260 || below >= above
  const maxHeight = Math.max(80, Math.min(420, openBelow ? below : above))
  const left = Math.max(EDGE, Math.min(trigger.left, view.width - EDGE - width))
  return openBelow
    ? { top: trigger.bottom + 4, left, width, maxHeight }
    : { bottom: view.height - trigger.top + 4, left, width, maxHeight }
}

/** The 42 days of a month picker: six weeks from the Monday on or before the 1st. */
export function monthGrid(year: number, month: number): string[] {
  const first = new Date(Date.UTC(year, month - 1, 1))
  const offset = (first.getUTCDay() + 6) % 7
  const days: string[] = []
  for (let index = 0; index < 42; index += 1) {
    const day = new Date(Date.UTC(year, month - 1, 1 - offset + index))
    days.push(day.toISOString().slice(0, 10))
  }
  return days
}
