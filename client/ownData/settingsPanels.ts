import type { SettingsPanelEntry } from '@/core/settings/settingsPanels'

export default [
  { group: 'about', order: 10, load: () => import('./components/ArchivePanel.vue') },
  { group: 'about', order: 15, load: () => import('./components/TrackerImportPanel.vue') },
  { group: 'about', order: 20, load: () => import('./components/BackupsPanel.vue') },
  { group: 'about', order: 30, load: () => import('./components/CalendarFeedPanel.vue') },
] satisfies SettingsPanelEntry[]
