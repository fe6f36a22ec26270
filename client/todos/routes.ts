import type { AreaViews } from '@/core/router/areaViews'

export default {
  todo: () => import('./workspace/TodoView.vue'),
  'completed-tasks': () => import('./review/CompletedTasksView.vue'),
  'todo-history': () => import('./review/TodoHistoryView.vue'),
} satisfies AreaViews
