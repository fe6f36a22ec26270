import { reactive } from 'vue'

/** Whether the version notice is open, and who opened it (the settings page thanks on confirm). */
export const versionNoticeState = reactive({ open: false, fromSettings: false })

/** How long after the frame mounts the notice is offered. */
export const OFFER_DELAY_MS = 1500

export function openVersionNotice(fromSettings = false): void {
  versionNoticeState.fromSettings = fromSettings
  versionNoticeState.open = true
}
