import type { RouteLocationGeneric, RouteRecordRaw } from 'vue-router'
import AreaUnavailablePage from '@/core/views/AreaUnavailablePage.vue'
import LoginPage from '@/core/signin/views/LoginPage.vue'
import { areaViewModules, collectAreaViews } from './areaViews'
import type { ViewLoader } from './areaViews'
import type { RouteName } from './routeNames'

declare module 'vue-router' {
  interface RouteMeta {
    /** private: needs a session; admin: needs the console token. Absent means public. */
    access?: 'private' | 'admin'
    /** Key under `app.areas` naming the area on its placeholder page. */
    areaKey?: string
  }
}

/** The public pages that finish a sign-in from a mailed link or a WeChat return. */
const SIGN_IN_VIEWS: Partial<Record<RouteName, ViewLoader>> = {
  'wechat-bind': () => import('@/core/signin/views/WechatBindPage.vue'),
  'reset-password': () => import('@/core/signin/views/ResetPasswordPage.vue'),
  'verify-email': () => import('@/core/signin/views/VerifyEmailPage.vue'),
}

interface PageSpec {
  path: string
  name: RouteName
  access?: 'private' | 'admin'
  areaKey: string
}

const PAGES: readonly PageSpec[] = [
  { path: '/app', name: 'time-record', access: 'private', areaKey: 'timeRecord' },
  { path: '/business-review/shared', name: 'business-review-shared', areaKey: 'businessReview' },
  { path: '/analytics', name: 'analytics', access: 'private', areaKey: 'analytics' },
  { path: '/community', name: 'community', access: 'private', areaKey: 'community' },
  { path: '/todo', name: 'todo', access: 'private', areaKey: 'todo' },
  { path: '/inbox', name: 'inbox', access: 'private', areaKey: 'inbox' },
  { path: '/week', name: 'week', access: 'private', areaKey: 'week' },
  { path: '/todo-calendar', name: 'todo-calendar', access: 'private', areaKey: 'todoCalendar' },
  { path: '/completed-tasks', name: 'completed-tasks', access: 'private', areaKey: 'completedTasks' },
  { path: '/todo-history', name: 'todo-history', access: 'private', areaKey: 'todoHistory' },
  { path: '/diary', name: 'diary', access: 'private', areaKey: 'diary' },
  { path: '/achievement', name: 'achievement', access: 'private', areaKey: 'achievement' },
  { path: '/guide', name: 'product-guide', areaKey: 'guide' },
  { path: '/help', name: 'help', areaKey: 'help' },
  { path: '/settings', name: 'settings', access: 'private', areaKey: 'settings' },
  { path: '/tags', name: 'tag-management', access: 'private', areaKey: 'tagManagement' },
  { path: '/wechat-bind', name: 'wechat-bind', areaKey: 'wechatBind' },
  { path: '/reset-password', name: 'reset-password', areaKey: 'resetPassword' },
  { path: '/verify-email', name: 'verify-email', areaKey: 'verifyEmail' },
  { path: '/admin/login', name: 'admin-login', areaKey: 'admin' },
  { path: '/admin/dashboard', name: 'admin-dashboard', access: 'admin', areaKey: 'admin' },
]

export function timelineRedirect(to: Pick<RouteLocationGeneric, 'query' | 'hash'>) {
  return { path: '/app', query: { ...to.query, view: to.query.view ?? 'list' }, hash: to.hash }
}

export function buildRoutes(areaViews: ReadonlyMap<RouteName, ViewLoader>): RouteRecordRaw[] {
  const pages: RouteRecordRaw[] = PAGES.map((page) => {
    const meta = { access: page.access, areaKey: page.areaKey }
    const view = areaViews.get(page.name) ?? SIGN_IN_VIEWS[page.name]
    return view
      ? { path: page.path, name: page.name, meta, component: view }
      : { path: page.path, name: page.name, meta, component: AreaUnavailablePage }
  })
  return [
    {
      path: '/',
      name: 'home',
      component: areaViews.get('home') ?? (() => import('@/core/views/LandingPage.vue')),
    },
    { path: '/login', name: 'login', component: areaViews.get('login') ?? LoginPage },
    { path: '/timeline', name: 'timeline', redirect: timelineRedirect },
    { path: '/insights', name: 'insights', redirect: { path: '/analytics', query: { tab: 'ov' } } },
    { path: '/gap-analysis', name: 'gap-analysis', redirect: { path: '/analytics', query: { tab: 'rh' } } },
    {
      path: '/pattern-analysis',
      name: 'pattern-analysis',
      redirect: { path: '/analytics', query: { tab: 'rh' } },
    },
    { path: '/tags-lab', name: 'tag-management-lab', redirect: '/tags' },
    ...pages,
  ]
}

export function defaultRoutes(): RouteRecordRaw[] {
  return buildRoutes(collectAreaViews(areaViewModules))
}
