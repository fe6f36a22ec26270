import { reactive } from 'vue'

/** The global dialogs the frame keeps; any screen may open the switcher or the downloads. */
export const frameDialogs = reactive({
  sessionExpired: false,
  accountSwitcher: false,
  downloads: false,
})
