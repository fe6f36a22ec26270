import { createPinia } from 'pinia'
import { createApp } from 'vue'
import App from './App.vue'
import { installAreaLinks } from './areaLinks'
import { followSessionOfOtherWindows } from './core/auth/sessionSync'
import { useAuthStore } from './core/auth/store'
import { startDesktopHandOver } from './core/desktopHandOver'
import { leavePublicStartPage, runsInDesktopShell } from './core/desktopStart'
import { i18n, readStoredLanguage, setLanguage } from './core/i18n'
import { createAppRouter } from './core/router'
import { isSharedReviewPath } from './core/router/guards'
import { installCommunityCounter } from './community/counter'
import { installApplicationExportSources } from './exportSources'
import { applyInitialTheme } from './core/theme/themeService'
import BareRoot from './core/views/BareRoot.vue'
import './core/styles/base.css'
import './core/styles/themes.css'

// The frame's links between the areas, before any area's code runs.
installAreaLinks()
// The unread badge counts the community's notices on every page.
installCommunityCounter()
installApplicationExportSources()

async function start(): Promise<void> {
  // Inside the desktop shell, downloads, outside links and printed exports go to the shell; this
  // runs before the router reads the address. A browser never fetches its code.
  if (runsInDesktopShell()) (await import('./desktop/install')).installDesktop()
  leavePublicStartPage()
  const sharedReviewPage = isSharedReviewPath(window.location.pathname)
  if (!sharedReviewPage) applyInitialTheme()

  const app = createApp(sharedReviewPage ? BareRoot : App)
  const pinia = createPinia()
  app.use(pinia)
  const router = createAppRouter()
  app.use(router)
  app.use(i18n)

  const auth = useAuthStore(pinia)
  if (!sharedReviewPage) {
    auth.initAuth()
    followSessionOfOtherWindows(auth, router)
  }
  // Signed in, the frame shows every area at once: their texts come with the first ones.
  await setLanguage(readStoredLanguage(), { allAreas: auth.isAuthenticated })

  app.mount('#app')
  await startDesktopHandOver(router, () => auth.isAuthenticated)
}

void start()
