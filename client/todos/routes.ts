import type { AreaViews } from '@/core/router/areaViews'

export default {
  todo: () => import('./workspace/TodoView.vue'),
  inbox: () => import('./inbox/InboxView.vue'),
  week: () => import('./plan/WeekView.vue'),
  'todo-calendar': () => import('./plan/TodoCalendarView.vue'),
  'completed-tasks': () => import('./review/CompletedTasksView.vue'),
  'todo-history': () => import('./review/TodoHistoryView.vue'),
} satisfies AreaViews
