/** Colours of the current theme as the charts need them (they cannot read CSS variables). */
export interface ChartInk {
  text: string
  muted: string
  faint: string
  line: string
  surface: string
  accent: string
  /** The page's background, under a picture of the page. */
  page: string
}

export function chartInk(): ChartInk {
  const style = getComputedStyle(document.documentElement)
  const read = (name: string, fallback: string) => style.getPropertyValue(name).trim() || fallback
  return {
    text: read('--vm-text', '#1a1917'),
    muted: read('--vm-text-muted', '#6b6660'),
    faint: read('--vm-text-faint', '#98928a'),
    line: read('--vm-border-strong', '#d8d4cf'),
    surface: read('--vm-surface-solid', '#fbfaf8'),
    accent: read('--vm-accent', '#b0702a'),
    page: read('--vm-bg', '#f8f9fa'),
  }
}
