/** How a Ctrl/⌘ shortcut is written on this machine's keyboard: "⌘K" on a Mac, "Ctrl+K" elsewhere. */
export function shortcutLabel(key: string, platform: string = navigator.platform ?? ''): string {
  return /mac|iphone|ipad/i.test(platform) ? `⌘${key}` : `Ctrl+${key}`
}
