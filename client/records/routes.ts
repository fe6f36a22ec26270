import type { AreaViews } from '@/core/router/areaViews'
import { recordLinks } from './links'

export default {
  // The page's links to todos and focus sessions load with it, so that its first view shows them.
  'time-record': () => Promise.all([import('./views/RecordPage.vue'), recordLinks()]).then(([page]) => page),
} satisfies AreaViews
