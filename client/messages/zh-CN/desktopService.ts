import type { MessageTree } from '../types'

export default {
  desktopService: {
    title: '本地服务不可用',
    portTaken:
      '端口 3000 已被另一个程序占用，它无法证明自己是这台电脑上你的栗舟服务。为了保护你的密码和登录信息，应用不会向它发送任何请求。',
    failed: '本地服务未能启动：{detail}',
    consequence:
      '栗舟现在在没有本地服务的情况下运行：暂时无法登录，本地的记录和待办也读取不到，但数据都还在。关闭占用端口的程序或排除问题后，请重新启动栗舟。',
    dismiss: '知道了',
  },
} satisfies MessageTree
